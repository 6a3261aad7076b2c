#pragma once

#include <QTcpServer>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

class QTcpSocket;

namespace nimbrel::test {

// How the server treats the next requests.
enum class Behaviour {
    Respond,           // status, headers and the whole body, then close
    NoAnswer,          // accept the connection and say nothing
    StallAfterHeaders, // announcing more than it sends, then silence
    CutBody,           // announcing more than it sends, then close
    DeclareHuge,       // announcing a body of 2 MiB
    StreamEndlessly,   // no length, data until the client leaves
    Drip,              // announcing more than it sends, one byte at a time
    RespondGzipped,    // as Respond, the body (compressed already) marked as gzip
};

struct ReceivedRequest {
    std::string method;
    std::string target; // as on the request line: a path, or a whole URL through a proxy
    std::map<std::string, std::string> headers; // names in lower case
};

// A small HTTP/1.1 server on 127.0.0.1. As a proxy it answers requests for
// any URL itself, demanding Basic credentials first when asked to.
class FakeHttpServer {
  public:
    FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    quint16 Port() const { return m_server.serverPort(); }
    // The service folder on this server, ending with '/'.
    std::string ServiceAddress() const;
    // The raw folder beside it, ending with '/', and the aviation weather
    // service's data interface, all played by this one server.
    std::string RawServiceAddress() const;
    std::string AviationWeatherAddress() const;
    static constexpr const char* kDecodedPath = "/pub/data/observations/metar/decoded/";
    static constexpr const char* kRawPath = "/pub/data/observations/metar/stations/";
    static constexpr const char* kAviationPath = "/api/data/metar";

    // Requests whose path starts with `prefix` get this answer instead of
    // the one for all others.
    void AnswerAt(const std::string& prefix, int status, std::string body) {
        m_routes[prefix] = Reply{Behaviour::Respond, status, std::move(body)};
    }
    void BehaveAt(const std::string& prefix, Behaviour behaviour, int status = 200,
                  std::string body = "partial body\r\n") {
        m_routes[prefix] = Reply{behaviour, status, std::move(body)};
    }
    // The requests whose path starts with `prefix`.
    std::vector<ReceivedRequest> RequestsAt(const std::string& prefix) const;

    void Answer(int status, std::string body) {
        m_behaviour = Behaviour::Respond;
        m_status = status;
        m_body = std::move(body);
    }
    // Behaviour::RespondGzipped with `body` compressed now, so that serving
    // it takes no time.
    void AnswerGzipped(int status, const std::string& body);
    void Behave(Behaviour behaviour, int status = 200, std::string body = "partial body\r\n") {
        m_behaviour = behaviour;
        m_status = status;
        m_body = std::move(body);
    }
    // With Behaviour::Drip: the pause before each byte.
    void DripEvery(std::chrono::milliseconds pause) { m_dripPause = pause; }
    void RequireProxyCredentials(const std::string& user, const std::string& password);

    std::vector<ReceivedRequest> requests;
    std::size_t bytesStreamed = 0;

  private:
    struct Reply {
        Behaviour behaviour = Behaviour::Respond;
        int status = 200;
        std::string body;
    };

    void OnConnection();
    void OnData(QTcpSocket* socket);
    void Serve(QTcpSocket* socket, const ReceivedRequest& request);
    void SendReply(QTcpSocket* socket, Behaviour behaviour, int status, const std::string& body);
    void StreamMore(QTcpSocket* socket);

    QTcpServer m_server;
    Behaviour m_behaviour = Behaviour::Respond;
    int m_status = 200;
    std::string m_body;
    std::map<std::string, Reply> m_routes;
    std::chrono::milliseconds m_dripPause{100};
    std::string m_expectedProxyAuthorization; // empty: no proxy check
};

// A free port on 127.0.0.1 nobody listens on.
quint16 UnusedPort();

} // namespace nimbrel::test
