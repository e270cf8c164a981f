#pragma once

#include <QWidget>

class QLayout;
class QVBoxLayout;

/// The rounded card that groups a page's content. It takes the full width it is given; its
/// content sits 14 in from every edge, stacked top to bottom, leading-aligned.
class Panel final : public QWidget
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);

    /// The card's content column, for callers that need its spacing or stretches.
    QVBoxLayout *content() const { return m_content; }
    /// Adds `widget` to the column. A widget that cannot grow wider sits at the leading edge
    /// instead of in the middle.
    void addWidget(QWidget *widget, int stretch = 0);
    void addLayout(QLayout *layout, int stretch = 0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};
