// The process-wide message box, its default answers and the test recorder.
#include "platform/MessageBox.h"
#include "platform/MessageBoxCaption.h"
#include "platform/MessageBoxCount.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Message boxes shown through one process-wide handler. On the user-interface thread, MessageBox
// shows the box directly. Other threads send a kShow request to a relay target, and the box's
// answer comes back as SendMessage's result. PostMessageBox instead queues a copy of the box and
// posts kShowPosted, without waiting. Each box passes through ShowHere, which counts it and hands
// it to the installed handler, or else prints it to stderr and gives the default answer.
// MessageBoxRecorder installs itself as the handler for tests and puts the previous one back
// afterwards.
std::atomic<MessageBoxHandler*> g_handler{nullptr};

// The request holds references to the caller's strings, not copies. This works because SendMessage
// returns the box's answer, so the request is read before MessageBox returns.
struct BoxRequest {
    const std::string& text;
    const std::string& caption;
    UINT flags;
};

// Counts every box ShowHere handles, whether a handler, stderr or the default answer settled it.
std::atomic<std::size_t> g_shown{0};

int ShowHere(const std::string& text, const std::string& caption, UINT flags) {
    g_shown.fetch_add(1);
    if (MessageBoxHandler* handler = g_handler.load()) {
        return handler->Show(text, caption, flags);
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MessageBoxDefaultAnswer(flags);
}

struct PostedBox {
    std::string text;
    std::string caption;
    UINT flags = 0;
};

// The target through which other threads reach the user-interface thread.
// Posted boxes wait in its queue rather than in the messages, so that none
// is lost with a message that is never delivered.
class MessageBoxRelay : public MessageTarget {
public:
    static constexpr UINT kShow = WM_USER;
    static constexpr UINT kShowPosted = WM_USER + 1;

    // The box is queued under the lock before the message goes out, so the message always finds a
    // box. Each box gets its own message.
    void Post(PostedBox box) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted.push_back(std::move(box));
        }
        PostMessage(GetSafeHwnd(), kShowPosted);
    }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        if (message == kShow) {
            const auto* request = reinterpret_cast<const BoxRequest*>(lParam);
            return ShowHere(request->text, request->caption, request->flags);
        }
        // Each message takes one box, front first; a message that finds the queue empty does
        // nothing.
        if (message == kShowPosted) {
            PostedBox box;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_posted.empty()) {
                    return 0;
                }
                box = std::move(m_posted.front());
                m_posted.pop_front();
            }
            // The box is shown after the lock is released, so a handler that posts another box
            // does not block on m_mutex.
            ShowHere(box.text, box.caption, box.flags);
        }
        return 0;
    }

private:
    std::mutex m_mutex; // guards m_posted, the boxes not shown yet
    std::deque<PostedBox> m_posted;
};

MessageBoxRelay& Relay() {
    // Never destroyed: a worker may ask while the process winds down.
    static auto* relay = new MessageBoxRelay;
    return *relay;
}

} // namespace

std::vector<int> MessageBoxButtons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    default:
        return {IDOK};
    }
}

int MessageBoxDefaultAnswer(UINT flags) {
    std::vector<int> buttons = MessageBoxButtons(flags);
    // MB_DEFBUTTON2 is 0x100, which gives index 1. So MB_YESNO | MB_DEFBUTTON2 answers IDNO, while
    // MB_OK | MB_DEFBUTTON2 falls back to IDOK.
    std::size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

void SetMessageBoxHandler(MessageBoxHandler* handler) {
    g_handler.store(handler);
}

MessageBoxHandler* GetMessageBoxHandler() {
    return g_handler.load();
}

std::size_t MessageBoxesShown() {
    return g_shown.load();
}

int MessageBox(const std::string& text, const std::string& askedCaption, UINT flags) {
    const std::string caption = ShownCaption(askedCaption);
    if (IsUiThread()) {
        return ShowHere(text, caption, flags);
    }
    BoxRequest request{text, caption, flags};
    return static_cast<int>(
        SendMessage(Relay().GetSafeHwnd(), MessageBoxRelay::kShow, 0, reinterpret_cast<LPARAM>(&request)));
}

void PostMessageBox(const std::string& text, const std::string& caption, UINT flags) {
    Relay().Post(PostedBox{text, ShownCaption(caption), flags});
}

// The previous handler is restored on destruction, so nested recorders must end in reverse order.
MessageBoxRecorder::MessageBoxRecorder() : m_previous(GetMessageBoxHandler()) {
    SetMessageBoxHandler(this);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxHandler(m_previous);
}

void MessageBoxRecorder::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<MessageBoxRecorder::Record> MessageBoxRecorder::Records() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

// Every box is recorded. Queued answers are used first in, first out, and after they run out each
// box gets its default answer.
int MessageBoxRecorder::Show(const std::string& text, const std::string& caption, UINT flags) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{text, caption, flags});
    if (m_answers.empty()) {
        return MessageBoxDefaultAnswer(flags);
    }
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace platform
