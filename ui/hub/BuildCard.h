#pragma once

#include "hub/HubRecords.h"

#include <QColor>
#include <QList>
#include <QWidget>

class Chip;
class HubState;
class IconButton;
class QAbstractButton;
class QLabel;
class TextButton;

/// One app project on the builds page: name, kind, repository and bundle identifier, the last CI
/// run as a chip, the five figures, the CI run's title, the release checklist (collapsed or open)
/// and the buttons that open the folder in a terminal or the file manager and the CI page.
class BuildCard final : public QWidget
{
    Q_OBJECT
public:
    /// The release checklist, in order; flag i of an app's stored list is item i.
    static const QStringList &checklistItems();

    /// How a CI status shows: "CI lulus · 3 jam lalu" in the ok colour, "CI tiada data" dimmed.
    struct CiLook {
        QString text;   ///< Malay source (the relative time is already in the interface language)
        QColor color;
        qreal opacity = 1.0;
        friend bool operator==(const CiLook &, const CiLook &) = default;
    };
    static CiLook ciLook(const std::optional<CIStatus> &ci);

    BuildCard(HubState &hub, const BuildApp &app, QWidget *parent = nullptr);

    const BuildApp &app() const { return m_app; }
    /// Shows `app` (same folder, newer facts).
    void setApp(const BuildApp &app);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    /// Reads the app's checklist from the hub again.
    void refreshChecks();

    /// The checklist button's text as a Malay source: "Senarai semak <done>/5".
    QString checklistLabel() const;
    /// The five figures as shown ("Versi" ... "Commit terakhir"), translated.
    QString statText(int index) const;
    /// The last CI run's line as shown; empty while hidden.
    QString ciTitleText() const;

signals:
    /// The checklist button was pressed: the page keeps which cards are open.
    void expandToggled();

private:
    void build();
    void refreshFacts();
    void retranslate();

    HubState &m_hub;
    BuildApp m_app;
    bool m_expanded = false;

    QLabel *m_name;
    Chip *m_kind;
    Chip *m_repo;
    QLabel *m_bundle;
    Chip *m_ci;
    QList<QWidget *> m_statValues;
    QLabel *m_ciTitle;
    QAbstractButton *m_toggle;
    IconButton *m_terminal;
    IconButton *m_finder;
    IconButton *m_repoButton;
    QWidget *m_checklist;
    QList<QAbstractButton *> m_rows;
    TextButton *m_reset;
};
