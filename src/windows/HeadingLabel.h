#pragma once

#include <QLabel>

namespace veltrane {

// A label that assistive technologies present as a heading (a panel's title).
class HeadingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HeadingLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace veltrane
