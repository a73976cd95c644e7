#pragma once
// One open conversation: with the browser (one verb: connect, one request, disconnect) or from the browser
// to the program's own service (until the browser disconnects or the owning CDDEObject goes).
#include "framework/ddetransport.h"
#include "framework/object.h"

#include <cstdint>
#include <list>

class CDDEConversation : public CObject {
public:
    explicit CDDEConversation(fw::HCONV hConv = 0);
    ~CDDEConversation() override;
    CDDEConversation(const CDDEConversation&) = delete;
    CDDEConversation& operator=(const CDDEConversation&) = delete;

    fw::HCONV GetHandle() const { return m_hConv; }

    // One synchronous request with the item (freed afterwards); the reply's data handle, which the caller
    // passes to ParseDdeData, or 0. Errors are reported by name.
    fw::HDDEDATA Request(fw::HSZ hszItem);
    // Ends the conversation, leaves its owner's list and deletes this object.
    void Disconnect();

    // The program's own service: the five requests and five pokes it answers.
    fw::HDDEDATA OnRequest(fw::HSZ hszTopic, fw::HSZ hszItem);
    fw::HDDEDATA OnPoke(fw::HSZ hszTopic, fw::HSZ hszItem, fw::HDDEDATA hData);

    // The live conversation with this handle, or null.
    static CDDEConversation* FindLive(fw::HCONV hConv);
    static const std::list<CDDEConversation*>& GetLiveConversations();

    // How long a request waits, 60000 ms; tests shorten it.
    static void SetRequestTimeout(uint32_t dwMilliseconds);
    static uint32_t GetRequestTimeout();

private:
    fw::HCONV m_hConv = 0;
    std::list<CDDEConversation*>::iterator m_position;
};

// The reply of WWW_QueryViewer: a new file in the user's temporary folder, made for this program alone.
std::string MakeViewerTempFileName();
