/*
 * Lets a second Quorrel hand a card file to the first one over the session D-Bus.
 * ServeOpenRequests exports a single COpenRequestServer and claims the bus name. In a starting
 * process, HandToRunningQuorrel checks that the name is held, makes the path absolute and calls
 * Open with a blocking timeout. The server answers Open at once and leaves the window raising and
 * the opening to the event loop, using whatever application object exists by then.
 */
#include "app/openrequest.h"

#include "app/quorrelapp.h"
#include "framework/document.h"
#include "framework/doctemplate.h"
#include "framework/framewnd.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace openrequest {

namespace {

// The running Quorrel answers at once; a hung one must not keep the desktop's request waiting long.
constexpr int kHandOffTimeoutMs = 10000;

// Exported bus slots. Each looks up the application object on every call, so a call that arrives
// when there is none fails or returns an empty list.
class COpenRequestServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorrel.Quorrel1")

public slots:
    bool Open(const QString& path) {
        if (!GetQuorrelApp() || path.isEmpty()) {
            return false;
        }
        const std::string strPath = QFile::encodeName(path).toStdString();
        // Answered first: opening may ask for a password, which must not keep the caller waiting.
        QTimer::singleShot(0, [strPath] {
            CQuorrelApp* pApp = GetQuorrelApp();
            if (!pApp) {
                return;
            }
            if (CFrameWnd* pMain = pApp->m_pMainWnd) {
                if (pMain->isMinimized()) {
                    pMain->showNormal();
                }
                pMain->raise();
                pMain->activateWindow();
            }
            pApp->OpenDocumentFile(strPath);
        });
        return true;
    }

    QStringList OpenDocuments() {
        QStringList paths;
        if (CQuorrelApp* pApp = GetQuorrelApp()) {
            for (CDocTemplate* pTemplate : pApp->GetDocTemplates()) {
                for (CDocument* pDoc : pTemplate->GetDocuments()) {
                    paths << QFile::decodeName(QByteArray::fromStdString(pDoc->GetPathName()));
                }
            }
        }
        return paths;
    }
};

COpenRequestServer* g_pServer = nullptr;

} // namespace

bool HandToRunningQuorrel(const std::string& strPath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* pBus = bus.isConnected() ? bus.interface() : nullptr;
    // No connection, or no holder of the name, means no running Quorrel, and the caller opens the
    // file itself.
    if (!pBus || !pBus->isServiceRegistered(QString::fromLatin1(kBusName)).value()) {
        return false;
    }
    // Made absolute here because the receiving process may have a different working directory.
    const QString path = QFileInfo(QFile::decodeName(QByteArray::fromStdString(strPath))).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Open"));
    call << path;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOffTimeoutMs);
    // An error reply, a timeout, or an empty or false answer all count as not handed over.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

bool ServeOpenRequests() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // The server object is created and exported once per process; a repeated call only tries to
    // take the name again.
    if (!g_pServer) {
        g_pServer = new COpenRequestServer;
        bus.registerObject(QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), g_pServer,
                           QDBusConnection::ExportAllSlots);
    }
    // Only the first Quorrel of the session answers; later ones do not queue for the name.
    return bus.registerService(QString::fromLatin1(kBusName));
}

} // namespace openrequest

#include "openrequest.moc"
