#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

/// The large header at the top of a page: icon tile, title, subtitle and an optional figure at
/// the right with an optional note under it. Texts are Malay sources, shown translated.
class SectionHeader final : public QWidget
{
    Q_OBJECT
public:
    SectionHeader(const QString &icon, const QString &title, const QString &subtitle, const QColor &glow,
                  const std::optional<QString> &trailing = std::nullopt,
                  const std::optional<QString> &trailingNote = std::nullopt, QWidget *parent = nullptr);
    explicit SectionHeader(QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QColor glow() const { return m_glow; }
    std::optional<QString> trailing() const { return m_trailing; }
    std::optional<QString> trailingNote() const { return m_trailingNote; }

    void setIcon(const QString &icon);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setGlow(const QColor &glow);
    /// The figure at the right and its note; the note shows only together with a figure.
    void setTrailing(const std::optional<QString> &trailing, const std::optional<QString> &note = std::nullopt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// Taller when the subtitle takes a second line.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    /// Whether the title and subtitle show whole at the current size (nothing elided).
    bool showsWhole() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();

    QString m_icon, m_title, m_subtitle;
    QColor m_glow;
    std::optional<QString> m_trailing, m_trailingNote;
};
