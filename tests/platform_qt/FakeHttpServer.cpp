/*
 * Plays an HTTP server on the loopback address that can answer properly or misbehave in a chosen
 * way. Bytes of a connection are collected until the blank line that ends the head, then the
 * request is parsed, recorded and served: first the proxy check, then the choice of an answer,
 * then its sending. Everything happens in Qt signal handlers, so the server acts only while the
 * test runs the event loop. The answer is looked up when a request comes in, so a test has to set
 * it before that.
 */
#include "tests/platform_qt/FakeHttpServer.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace nimbrel::test {

namespace {

// Also the mark for refilling: StreamMore adds a chunk only while no more than this is waiting to
// be sent.
constexpr std::size_t kStreamChunk = 64 * 1024;
// Far beyond any limit of the client; the server stops here in any case.
constexpr std::size_t kStreamCap = 8 * 1024 * 1024;

std::string Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Takes the head without its closing blank line, so the last line has no line end and runs to the
// end of the text. In "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the target two
// characters from 4. A header sent twice keeps its last value.
ReceivedRequest ParseHead(const std::string& head) {
    ReceivedRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            const std::size_t a = line.find(' ');
            const std::size_t b = line.find(' ', a + 1);
            request.method = line.substr(0, a);
            request.target = line.substr(a + 1, b - a - 1);
            first = false;
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            std::size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers[Lower(line.substr(0, colon))] = line.substr(valueStart);
        }
    }
    return request;
}

void Send(QTcpSocket* socket, const std::string& bytes) {
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The extra headers must be complete lines, each with its own line end, or they would run into the
// Connection line.
std::string Head(int status, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: text/plain\r\n" +
           extraHeaders + "Connection: close\r\n\r\n";
}

// Separate from the body on purpose: some behaviours announce more than they send.
std::string Length(std::size_t bytes) {
    return "Content-Length: " + std::to_string(bytes) + "\r\n";
}

// The checksum that gzip wants in its trailer. The table is built once, on the first call.
std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // The subtraction gives all ones if the lowest bit is set and zero if not, so the
            // constant is mixed in only for a set bit.
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<unsigned char>(c)) & 0xFF];
    return ~crc;
}

// Lowest byte first, as the gzip trailer has it: 668 is 0x029C and becomes 9C 02 00 00.
void AppendLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The gzip form of `bytes`: qCompress gives a zlib stream after its own
// 4-byte length; the deflate data inside it, between the 2-byte zlib head
// and the 4-byte Adler-32, is the same in both formats.
std::string Gzipped(const std::string& bytes) {
    const QByteArray zlib = qCompress(QByteArray::fromStdString(bytes), 9);
    std::string out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Skips 4 + 2 bytes in front and leaves off 4 at the end, 10 in all: of 110 bytes, the 100
    // from offset 6 are copied.
    out.append(zlib.constData() + 6, static_cast<std::size_t>(zlib.size() - 10));
    AppendLittleEndian(out, Crc32(bytes));
    AppendLittleEndian(out, static_cast<std::uint32_t>(bytes.size()));
    return out;
}

} // namespace

FakeHttpServer::FakeHttpServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { OnConnection(); });
    // Port 0 lets the system pick a free one, so servers running side by side do not collide. The
    // addresses can be built only after this.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on 127.0.0.1");
}

std::string FakeHttpServer::ServiceAddress() const {
    return "http://127.0.0.1:" + std::to_string(Port()) + kDecodedPath;
}

std::string FakeHttpServer::RawServiceAddress() const {
    return "http://127.0.0.1:" + std::to_string(Port()) + kRawPath;
}

std::string FakeHttpServer::AviationWeatherAddress() const {
    return "http://127.0.0.1:" + std::to_string(Port()) + kAviationPath;
}

std::vector<ReceivedRequest> FakeHttpServer::RequestsAt(const std::string& prefix) const {
    std::vector<ReceivedRequest> found;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const ReceivedRequest& request : requests)
        if (request.target.rfind(prefix, 0) == 0)
            found.push_back(request);
    return found;
}

// Packed once, here, so the Content-Length sent later is the packed size, which may be far below
// what the client unpacks.
void FakeHttpServer::AnswerGzipped(int status, const std::string& body) {
    m_behaviour = Behaviour::RespondGzipped;
    m_status = status;
    m_body = Gzipped(body);
}

void FakeHttpServer::RequireProxyCredentials(const std::string& user, const std::string& password) {
    const std::string pair = user + ":" + password;
    // Never empty once set, because of the scheme in front; Serve takes an empty value to mean
    // that no proxy check is wanted.
    m_expectedProxyAuthorization = "Basic " + QByteArray::fromStdString(pair).toBase64().toStdString();
}

void FakeHttpServer::OnConnection() {
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A head may arrive in pieces, so the unfinished part is kept on the socket itself and connections
// do not mix. Bytes after the blank line are dropped, which suits requests without a body.
void FakeHttpServer::OnData(QTcpSocket* socket) {
    QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("head", buffer);
        return;
    }
    socket->setProperty("head", QByteArray());
    const ReceivedRequest request = ParseHead(buffer.left(end).toStdString());
    // Recorded before serving, so requests that get no answer or a 407 are counted too.
    requests.push_back(request);
    Serve(socket, request);
}

void FakeHttpServer::Serve(QTcpSocket* socket, const ReceivedRequest& request) {
    if (!m_expectedProxyAuthorization.empty()) {
        const auto given = request.headers.find("proxy-authorization");
        if (given == request.headers.end() || given->second != m_expectedProxyAuthorization) {
            Send(socket, Head(407, "Proxy-Authenticate: Basic realm=\"nimbrel-test\"\r\n" + Length(0)));
            socket->disconnectFromHost();
            return;
        }
    }
    // The longest route that the path starts with, else the common answer.
    const Reply* route = nullptr;
    std::size_t longest = 0;
    for (const auto& [prefix, reply] : m_routes) {
        // With >= instead of > an empty prefix can match as well, since the longest length starts
        // at 0.
        if (request.target.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
            route = &reply;
            longest = prefix.size();
        }
    }
    if (route)
        SendReply(socket, route->behaviour, route->status, route->body);
    else
        SendReply(socket, m_behaviour, m_status, m_body);
}

void FakeHttpServer::SendReply(QTcpSocket* socket, Behaviour behaviour, int status, const std::string& body) {
    switch (behaviour) {
    case Behaviour::Respond:
        Send(socket, Head(status, Length(body.size())) + body);
        // Closes only after the written bytes have gone out.
        socket->disconnectFromHost();
        break;
    case Behaviour::RespondGzipped:
        Send(socket, Head(status, "Content-Encoding: gzip\r\n" + Length(body.size())) + body);
        socket->disconnectFromHost();
        break;
    case Behaviour::NoAnswer:
        // The connection stays open in silence, so only the client's own time limit ends the wait.
        break;
    case Behaviour::StallAfterHeaders:
        // Promises 1000 bytes that never come and keeps the connection open; CutBody makes the
        // same promise but closes.
        Send(socket, Head(status, Length(body.size() + 1000)) + body);
        break;
    case Behaviour::CutBody:
        Send(socket, Head(status, Length(body.size() + 1000)) + body);
        socket->disconnectFromHost();
        break;
    case Behaviour::DeclareHuge:
        Send(socket, Head(status, Length(2 * 1024 * 1024)) + body);
        break;
    case Behaviour::Drip: {
        // The bytes keep trickling in, one per pause, far too slowly to reach the announced
        // million.
        Send(socket, Head(status, Length(1000000)));
        auto* timer = new QTimer(socket); // ends with the connection
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { Send(socket, "x"); });
        timer->start(m_dripPause);
        break;
    }
    case Behaviour::StreamEndlessly:
        // Without a length the client cannot refuse the body in advance and has to count what
        // arrives. Each write that goes out triggers the next refill.
        Send(socket, Head(status, ""));
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { StreamMore(socket); });
        StreamMore(socket);
        break;
    }
}

// Keeps the queue short, so a client that reads slowly does not make the server pile up data. The
// cap is reached after 128 chunks, counted over all connections together; the connection then
// stays open.
void FakeHttpServer::StreamMore(QTcpSocket* socket) {
    if (socket->bytesToWrite() > static_cast<qint64>(kStreamChunk) || bytesStreamed >= kStreamCap)
        return;
    Send(socket, std::string(kStreamChunk, 'x'));
    bytesStreamed += kStreamChunk;
}

quint16 UnusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before closing, since a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace nimbrel::test
