#pragma once
// One browser being addressed: the program's own service (Quorrel1, Quorrel2, ... one per object made,
// held for the object's life so the browser can report progress back) and the open conversations. A
// browser command makes one, performs its verbs and destroys it.
//
// While any object lives, the 27 verb topic handles exist and the browser service is the one the first
// live object was made for.
#include "framework/ddetransport.h"
#include "framework/object.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CDDEConversation;

class CDDEObject : public CObject {
public:
    explicit CDDEObject(const std::string& strServiceName = {});
    ~CDDEObject() override;
    CDDEObject(const CDDEObject&) = delete;
    CDDEObject& operator=(const CDDEObject&) = delete;

    // A copy of this object's own service name.
    std::string GetServiceName() const { return m_strServiceName; }

    // A conversation with the browser on the topic, or null (not reported).
    CDDEConversation* Connect(int nTopic);
    // Whether the browser answers a connect on the topic; the conversation is ended at once.
    bool IsServerAvailable(int nTopic);

    // WWW_Activate: the window id the browser gives back, 0 when nothing came.
    uint32_t Activate(uint32_t dwWindowId, uint32_t dwFlags);
    // WWW_GetWindowInfo: the address and title of the window's page (empty when nothing came).
    void GetWindowInfo(uint32_t dwWindowId, std::string& strAddress, std::string& strTitle);
    // WWW_OpenURL; empty file, form data, type and progress service are left out of the item.
    void OpenURL(std::string strAddress, std::string strFile, uint32_t dwWindowId, uint32_t dwFlags,
                 std::string strFormData, std::string strMimeType, std::string strProgressServer);

    // --- what the callback and the conversations use -----------------------------------------------------
    void AddConversation(CDDEConversation* pConv);
    const std::vector<CDDEConversation*>& GetConversations() const { return m_conversations; }
    // The live object whose own service name is exactly this text (case counts), or null.
    static CDDEObject* FindByServiceName(const std::string& strServiceName);
    // Takes the conversation out of the list of whichever live object holds it.
    static void RemoveConversationFromOwner(CDDEConversation* pConv);
    static const std::list<CDDEObject*>& GetLiveObjects();
    // How many objects were made since start-up.
    static uint32_t GetCreationCount();

private:
    std::list<CDDEObject*>::iterator m_position;
    std::string m_strServiceName;
    fw::HSZ m_hszServiceName = 0;
    std::vector<CDDEConversation*> m_conversations;
};
