#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

/// The interface language ("ms", the source language, or "en") and the Malay-to-English table.
class Lang final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
public:
    static Lang &shared();

    /// "ms" or "en"; safe to read from any thread.
    QString code() const;
    bool isEnglish() const { return m_english.load(std::memory_order_relaxed); }
    /// Stores the choice in the settings (Prefs::language), empties the translation cache
    /// and tells every view. Anything but "ms" or "en" is ignored.
    void setCode(const QString &code);
    /// For one run only (the --lang option): nothing is stored.
    void setCodeForRun(const QString &code);
    /// Takes the stored language again ("ms" when missing or unknown), e.g. after the home changed.
    void reload();

    /// The language that "--lang" asks for: only the first "--lang" counts, and only "ms" or "en" after it.
    static std::optional<QString> codeFromArguments(const QStringList &args);

    /// The English text of a Malay source text; unknown text comes back unchanged. Any thread.
    static QString translate(const QString &malay);
    /// `malay` as the interface shows it: translated when the language is English.
    static QString text(const QString &malay);
    /// `malay` said of `count` things: the same Malay, but English has a plural form of some
    /// texts that name no count.
    static QString text(const QString &malay, qsizetype count);
    /// Whether the translation cache holds `malay` (self-checks and tests look at it).
    static bool isCached(const QString &malay);

signals:
    void codeChanged();

private:
    Lang();
    void apply(const QString &code, bool store);

    std::atomic<bool> m_english{false};
};
