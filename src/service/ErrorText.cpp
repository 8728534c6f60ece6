/*
 * Turns a captured failure into the French text a panel shows. Service errors and transport errors
 * give their own description, other standard exceptions give their what() text, and a null
 * pointer, an unknown exception or an empty text gives a generic message.
 */
#include "service/ErrorText.h"

#include "service/TransportError.h"
#include "service/VeltraError.h"

namespace veltrane {

QString errorDescription(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("Erreur inconnue");
    try {
        std::rethrow_exception(error);
    } catch (const VeltraError &e) {
        return e.description();
    } catch (const TransportError &e) {
        return e.description();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("Erreur inconnue") : text;
    } catch (...) {
    }
    return QStringLiteral("Erreur inconnue");
}

} // namespace veltrane
