#pragma once

#include <QObject>
#include <QString>

/// The interface language ("ms", the source language, or "en") and the Malay-to-English table.
class Lang final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
public:
    static Lang &shared();

    /// "ms" or "en"; safe to read from any thread.
    QString code() const;
    bool isEnglish() const { return code() == QLatin1String("en"); }
    /// Stores the choice under "mirelo.lang" in the standard store and tells every view.
    void setCode(const QString &code);
    /// For one run only (the --lang option): nothing is stored.
    void setCodeForRun(const QString &code);

    /// The English text of a Malay source text; unknown text comes back unchanged.
    static QString translate(const QString &malay);
    /// `malay` as the interface shows it: translated when the language is English.
    static QString text(const QString &malay);

signals:
    void codeChanged();

private:
    Lang();
};
