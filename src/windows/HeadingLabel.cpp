/*
 * Makes HeadingLabel instances report the heading role to assistive technologies. The first label
 * constructed installs an accessibility factory, and only once; the factory wraps each
 * HeadingLabel in an interface whose name falls back to the label's text.
 */
#include "windows/HeadingLabel.h"

#include <QAccessibleWidget>

namespace veltrane {

namespace {

class HeadingAccessible : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        // When no accessible name has been set, the visible text serves as the name.
        if (t == QAccessible::Name && own.isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return own;
    }
};

QAccessibleInterface *headingFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(HeadingLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new HeadingAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

} // namespace

HeadingLabel::HeadingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace veltrane
