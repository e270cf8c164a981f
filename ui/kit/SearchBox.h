#pragma once

#include <QWidget>

class GlyphButton;
class QLineEdit;

/// A search field on a soft rounded tile, 230 wide (setFixedWidth() for another width): a
/// magnifying glass, the field, and a clear button while the field holds text. The placeholder is a Malay source, shown translated.
/// Its parts are named "search" (the field) and "clearSearch" (the button).
class SearchBox final : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBox(const QString &placeholder, QWidget *parent = nullptr);

    QString text() const;
    /// Replaces the text without emitting textEdited() (the owner bringing the field in line).
    void setText(const QString &text);
    QLineEdit *field() const { return m_field; }

signals:
    /// The user changed the text: by typing, or by pressing the clear button.
    void textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();

    QString m_placeholder;
    QLineEdit *m_field;
    GlyphButton *m_clear;
};
