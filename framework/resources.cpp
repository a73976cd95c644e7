/*
 * Keeps a pointer to the registered resource set and looks items up in it by id with a linear
 * scan, giving null when no set is registered or the id is absent. Icons and icon pixmaps are
 * rendered from SVG through QSvgRenderer and kept in two function-static maps, and registering a
 * set empties both. Bitmap pictures are rendered on every call and are not cached.
 */
#include "framework/resources.h"

#include "framework/restypes.h"

#include <QPainter>
#include <QSvgRenderer>
#include <map>
#include <tuple>

namespace fw {

namespace {

// Not owned: the lookups return pointers into its vectors, so the set must outlive them.
const ResourceSet* g_pResources = nullptr;

// The first match wins, so a later entry with a duplicate id is never found.
template <typename T> const T* FindById(const std::vector<T>& items, int id) {
    for (const T& item : items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

std::map<int, QIcon>& IconCache() {
    static std::map<int, QIcon> cache;
    return cache;
}

// Keyed by id, width and height, so each requested size of an icon is rendered once.
std::map<std::tuple<int, int, int>, QPixmap>& PixmapCache() {
    static std::map<std::tuple<int, int, int>, QPixmap> cache;
    return cache;
}

QPixmap RenderSvg(const QString& path, QSize size) {
    QSvgRenderer renderer(path);
    // An unreadable picture or an empty size gives a null pixmap, which LoadIcon skips and
    // LoadIconPixmap caches as it is.
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    QPixmap pixmap(size);
    // Filled transparent first, so any area the picture does not cover stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

void SetResourceSet(const ResourceSet* resources) {
    // Emptying the caches keeps pictures of an earlier set from being returned for the same ids.
    g_pResources = resources;
    ClearIconCache();
}

const ResourceSet* GetResourceSet() {
    return g_pResources;
}

const DialogTemplate* FindDialogTemplate(int id) {
    return g_pResources ? FindById(g_pResources->dialogs, id) : nullptr;
}

const MenuTemplate* FindMenuTemplate(int id) {
    return g_pResources ? FindById(g_pResources->menus, id) : nullptr;
}

const AcceleratorTable* FindAcceleratorTable(int id) {
    return g_pResources ? FindById(g_pResources->accelerators, id) : nullptr;
}

const ToolbarTemplate* FindToolbarTemplate(int id) {
    return g_pResources ? FindById(g_pResources->toolbars, id) : nullptr;
}

const ToolbarImages* FindToolbarImages(int id) {
    return g_pResources ? FindById(g_pResources->toolbarImages, id) : nullptr;
}

const IconResource* FindIconResource(int id) {
    return g_pResources ? FindById(g_pResources->icons, id) : nullptr;
}

const BitmapResource* FindBitmapResource(int id) {
    return g_pResources ? FindById(g_pResources->bitmaps, id) : nullptr;
}

std::string LoadResString(int id) {
    const StringResource* s = g_pResources ? FindById(g_pResources->strings, id) : nullptr;
    return s ? s->text : std::string();
}

QIcon LoadIcon(int id) {
    auto& cache = IconCache();
    if (auto it = cache.find(id); it != cache.end()) {
        return it->second;
    }
    QIcon icon;
    if (const IconResource* res = FindIconResource(id)) {
        const QString path = QString::fromStdString(res->path);
        // Pictures at the sizes menus, buttons and windows ask for; QIcon scales between them and
        // makes the disabled look itself.
        for (int side : {16, 20, 24, 32, 48, 64}) {
            const QPixmap pm = RenderSvg(path, QSize(side, side));
            if (!pm.isNull()) {
                icon.addPixmap(pm);
            }
        }
    }
    // Misses are cached too: an id with no resource or no readable picture keeps giving the null
    // icon until ClearIconCache.
    cache.emplace(id, icon);
    return icon;
}

QPixmap LoadIconPixmap(int id, QSize size) {
    auto& cache = PixmapCache();
    const auto key = std::make_tuple(id, size.width(), size.height());
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    QPixmap pm;
    if (const IconResource* res = FindIconResource(id)) {
        pm = RenderSvg(QString::fromStdString(res->path), size);
    }
    // A null result is stored like any other, so a failed render is not retried for that size.
    cache.emplace(key, pm);
    return pm;
}

QPixmap LoadBitmapPixmap(int id, QSize size) {
    const BitmapResource* res = FindBitmapResource(id);
    // No cache here: every call reads and renders the picture again.
    if (!res || size.isEmpty()) {
        return {};
    }
    QSvgRenderer renderer(QString::fromStdString(res->path));
    if (!renderer.isValid()) {
        return {};
    }
    // A picture keeps its proportions inside the box the template gives it, centred.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

void ClearIconCache() {
    IconCache().clear();
    PixmapCache().clear();
}

} // namespace fw
