#pragma once

#include <QWidget>

/// The sidebar's small box of disk space: free space, a bar of the used share, and the capacity.
class DiskBox final : public QWidget
{
    Q_OBJECT
public:
    explicit DiskBox(QWidget *parent = nullptr);

    void setFigures(qint64 free, qint64 total, double usedFraction);
    /// The two lines as Malay sources ("12 GB kosong", "daripada 500 GB").
    QString freeLine() const;
    QString totalLine() const;
    double usedFraction() const { return m_used; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_free = 0;
    qint64 m_total = 0;
    double m_used = 0;
};
