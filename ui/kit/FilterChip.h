#pragma once

#include "ui/kit/DrawnButton.h"

/// A selectable capsule with a title and a count; pressing it emits clicked() and the owner
/// decides what is selected. The title is a Malay source, shown translated.
class FilterChip final : public DrawnButton
{
    Q_OBJECT
public:
    FilterChip(const QString &title, int count, bool selected, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    int count() const { return m_count; }
    bool selected() const { return m_selected; }
    void setTitle(const QString &title);
    void setCount(int count);
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath shape() const override;

private:
    QString m_title;
    int m_count = 0;
    bool m_selected = false;
};
