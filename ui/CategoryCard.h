#pragma once

#include "engine/CleanItem.h"

#include <QAbstractButton>

class Spinner;

/// One category on the overview: icon tile, item count (or a chevron), title and what the last
/// scan found, or a spinner while its scan runs. The whole card is the press target.
class CategoryCard final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CategoryCard(QWidget *parent = nullptr);

    const CleanCategory &category() const { return m_cat; }
    bool scanning() const { return m_scanning; }
    /// Shows `category`; `scanning` says whether a scan runs (unscanned categories then spin).
    void setCategory(const CleanCategory &category, bool scanning);

    /// The figure at the top right as shown ("12 item"), or empty while the chevron shows.
    QString countText() const;
    /// The status line as shown: the total, "Bersih", "Scanning" or "Belum di-scan".
    QString statusText() const;
    /// True while the status line is the spinner with "Scanning".
    bool spinning() const { return !m_cat.scanned && m_scanning; }
    bool hovered() const { return m_hover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void setHover(bool hover);
    /// The status row: 24 high, under the title.
    QRectF statusRect() const;

    CleanCategory m_cat;
    bool m_scanning = false;
    bool m_hover = false;
    bool m_keyboardFocus = false;
    Spinner *m_spinner;   // shown only while this category's scan runs; it turns only while shown
};
