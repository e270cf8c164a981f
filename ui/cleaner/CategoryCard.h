#pragma once

#include "engine/CleanItem.h"

#include "ui/kit/DrawnButton.h"

class Spinner;

/// One category on the overview: icon tile, item count (or a chevron), title and what the last
/// scan found, or a spinner while its scan runs. The whole card is the press target.
class CategoryCard final : public DrawnButton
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QPainterPath shape() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// The status row: 24 high, under the title.
    QRectF statusRect() const;

    CleanCategory m_cat;
    bool m_scanning = false;
    Spinner *m_spinner;   // shown only while this category's scan runs; it turns only while shown
};
