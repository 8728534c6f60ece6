#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace veltrane {

class SafariWebExtensionHandler;

// The browser's side of the conversation: frames of a 32-bit length in native byte order
// followed by that many bytes of UTF-8 JSON, in both directions. Each incoming frame becomes
// one request for the handler and gets exactly one reply frame.
class NativeMessagingHost
{
public:
    // Larger declared lengths end the run before anything is allocated for them.
    static constexpr std::uint32_t MaxMessageLength = 64u * 1024u * 1024u;

    NativeMessagingHost(SafariWebExtensionHandler &handler, int inputFd, int outputFd);

    // Serves frames until end of input. Returns the process exit status: 0 when input ends
    // between frames, 1 when it ends inside a frame, a length is out of bounds, or a reply
    // cannot be written.
    int run();

private:
    enum class ReadResult { Complete, EndOfInput, Truncated, Failed };

    ReadResult readExactly(char *buffer, std::size_t length, std::size_t &got);
    ReadResult readBody(std::uint32_t length, QByteArray &body);
    bool writeAll(const char *data, std::size_t length);
    bool writeReply(const QByteArray &json);
    void serve(const QByteArray &body);

    SafariWebExtensionHandler &m_handler;
    int m_inputFd;
    int m_outputFd;
    bool m_replyFailed = false;
};

} // namespace veltrane
