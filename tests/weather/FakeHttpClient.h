#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/HttpClient.h"

namespace nimbrel::test {

// A download component whose transfers a test ends by hand. Busy from a
// start until the listener has handled the outcome, as the real one is.
class FakeHttpClient final : public HttpClient {
  public:
    bool Start() override {
        if (m_busy) {
            ++dropped;
            return false;
        }
        m_busy = true;
        started.push_back(Request());
        return true;
    }
    bool Busy() const override { return m_busy; }

    void Complete(std::string_view body) {
        End([&](HttpListener& l) { l.OnDone("text/plain", body.size(), body); });
    }
    // Ends the transfer with any sequence of events.
    void End(const std::function<void(HttpListener&)>& events) {
        if (HttpListener* listener = Listener())
            events(*listener);
        m_busy = false;
        if (TakeStartWhenDone())
            Start();
    }

    std::vector<HttpRequestSettings> started;
    int dropped = 0;

  private:
    bool m_busy = false;
};

} // namespace nimbrel::test
