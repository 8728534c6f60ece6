/*
 * Runs the framed native-messaging loop over two file descriptors: run reads a 4-byte length,
 * rejects lengths over MaxMessageLength, reads the body in chunks and hands it to serve. serve
 * wraps the parsed JSON in an ExtensionItem and lets the handler answer through an
 * ExtensionContext whose sink writes the "{}" reply frame. If the handler did not complete the
 * request, serve completes it itself. A failed reply write stops the loop with status 1.
 */
#include "extension/NativeMessagingHost.h"

#include "extension/ExtensionContext.h"
#include "extension/ExtensionItem.h"
#include "extension/ExtensionLogging.h"
#include "extension/SafariWebExtensionHandler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace veltrane {

namespace {

// The body grows with the bytes that really arrive, so a sender that announces a large
// frame and then stops costs nothing.
constexpr std::size_t ReadChunk = 64 * 1024;

} // namespace

NativeMessagingHost::NativeMessagingHost(SafariWebExtensionHandler &handler, int inputFd,
                                         int outputFd)
    : m_handler(handler), m_inputFd(inputFd), m_outputFd(outputFd)
{
}

int NativeMessagingHost::run()
{
    for (;;) {
        std::uint32_t length = 0;
        std::size_t got = 0;
        // The prefix is read straight into a uint32, so its bytes are taken in the host's native
        // order.
        switch (readExactly(reinterpret_cast<char *>(&length), sizeof length, got)) {
        case ReadResult::Complete:
            break;
        case ReadResult::EndOfInput:
            return 0;
        case ReadResult::Truncated:
            qCWarning(lcExtension) << "input ended inside a length prefix";
            return 1;
        case ReadResult::Failed:
            // readExactly has already logged the error.
            return 1;
        }
        if (length > MaxMessageLength) {
            qCWarning(lcExtension) << "declared message length" << length << "is too large";
            return 1;
        }
        QByteArray body;
        if (readBody(length, body) != ReadResult::Complete) {
            qCWarning(lcExtension) << "input ended inside a message of" << length << "bytes";
            return 1;
        }
        serve(body);
        // m_replyFailed is set inside the reply sink during serve, so a broken output ends the run
        // after that frame.
        if (m_replyFailed)
            return 1;
    }
}

void NativeMessagingHost::serve(const QByteArray &body)
{
    QVariantMap userInfo;
    QJsonParseError error{};
    // An empty body (length 0) fails to parse and so yields a request without a message.
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Bytes that are not JSON still make a request, only without a usable message.
    if (error.error == QJsonParseError::NoError)
        userInfo.insert(QString::fromLatin1(SystemMessageKey), document.toVariant());
    else
        qCDebug(lcExtension) << "message is not JSON:" << error.errorString();

    bool replied = false;
    ExtensionContext context({QVariant::fromValue(ExtensionItem{userInfo})},
                             [this, &replied](const QVariantList &) {
                                 // The reply never carries anything back to the extension.
                                 replied = true;
                                 m_replyFailed = !writeReply(QByteArrayLiteral("{}"));
                             });
    m_handler.beginRequest(context);
    // If the handler returned without completing, an empty completion still sends the one reply.
    if (!replied)
        context.completeRequest({});
}

NativeMessagingHost::ReadResult NativeMessagingHost::readBody(std::uint32_t length,
                                                              QByteArray &body)
{
    std::size_t done = 0;
    while (done < length) {
        // Example, length 200000: steps of 65536, 65536, 65536 and 3392; capacity is reserved as
        // 131072 at the first step and 200000 at the third, never above the declared length.
        const std::size_t step = std::min<std::size_t>(ReadChunk, length - done);
        if (std::size_t(body.capacity()) < done + step)
            body.reserve(qsizetype(std::min<std::size_t>(length, 2 * (done + step))));
        body.resize(qsizetype(done + step));
        std::size_t got = 0;
        const ReadResult result = readExactly(body.data() + done, step, got);
        if (result != ReadResult::Complete)
            return result == ReadResult::Failed ? result : ReadResult::Truncated;
        done += got;
    }
    return ReadResult::Complete;
}

NativeMessagingHost::ReadResult NativeMessagingHost::readExactly(char *buffer, std::size_t length,
                                                                 std::size_t &got)
{
    got = 0;
    while (got < length) {
        const ssize_t n = ::read(m_inputFd, buffer + got, length - got);
        if (n > 0) {
            got += std::size_t(n);
        } else if (n == 0) {
            // End of input before any byte is a clean stop; after some bytes it is a cut-off
            // frame.
            return got == 0 ? ReadResult::EndOfInput : ReadResult::Truncated;
        } else if (errno != EINTR) {
            qCWarning(lcExtension) << "reading input failed:" << std::strerror(errno);
            return ReadResult::Failed;
        }
    }
    return ReadResult::Complete;
}

bool NativeMessagingHost::writeReply(const QByteArray &json)
{
    // The reply length goes out in native byte order, matching how incoming prefixes are read;
    // "{}" gives a prefix of 2.
    const auto length = std::uint32_t(json.size());
    char prefix[sizeof length];
    std::memcpy(prefix, &length, sizeof length);
    // Unbuffered writes: the browser sees each reply as soon as it is made.
    return writeAll(prefix, sizeof prefix) && writeAll(json.constData(), std::size_t(json.size()));
}

bool NativeMessagingHost::writeAll(const char *data, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_outputFd, data + done, length - done);
        if (n >= 0) {
            done += std::size_t(n);
        } else if (errno != EINTR) {
            qCWarning(lcExtension) << "writing a reply failed:" << std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace veltrane
