/*
 * The panel for one runtime. set takes a SimGroup built by SimGroups::byRuntime, updates the title
 * and the count and size chips, then keeps one SimDeviceRow per device udid through syncKeyedRows.
 * Rows therefore survive refreshes and move only when the order changes. Erase and delete requests
 * from the rows are forwarded unchanged as this panel's own signals.
 */
#include "ui/hub/SimGroupPanel.h"

#include "engine/ByteFormat.h"
#include "ui/hub/KeyedRows.h"
#include "ui/hub/SimDeviceRow.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SimGroupPanel::SimGroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_panel(new Panel(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    m_panel->content()->setSpacing(8);

    auto *header = new QHBoxLayout;
    m_title = textLabel(Fonts::system(15, QFont::DemiBold), 1.0, m_panel);
    m_title->setObjectName(u"groupName"_s);
    m_count = new Chip(QString(), Palette::text, m_panel);
    m_count->setObjectName(u"deviceCount"_s);
    m_size = new Chip(QString(), Palette::text, m_panel);
    m_size->setObjectName(u"groupSize"_s);
    header->addWidget(m_title);
    header->addWidget(m_count);
    header->addWidget(m_size);
    header->addStretch(1);
    m_panel->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    m_panel->addLayout(m_rowsLayout);
}

void SimGroupPanel::set(const SimGroup &group, bool busy)
{
    m_name = group.name;
    // The runtime name serves as the panel's object name and, on the page, as the key the panel is
    // kept under.
    setObjectName(u"group:"_s + group.name);
    const QString title = Tr::text(group.name);
    if (m_title->text() != title)
        m_title->setText(title);
    m_count->setText(QString::number(group.devices.size()) + u" peranti"_s);
    // The size chip shows "..." until every device that can be measured has a size.
    m_size->setText(group.sized ? formatBytes(group.size) : u"..."_s);

    // Device rows are keyed by udid from index 0, since the rows layout holds nothing else; busy
    // is captured so that kept and new rows all get the same enabled state.
    syncKeyedRows(
        m_rowsLayout, 0, m_rows, group.devices, [](const SimDevice &d) { return d.udid; },
        [this] {
            auto *row = new SimDeviceRow(m_panel);
            connect(row, &SimDeviceRow::eraseRequested, this, &SimGroupPanel::eraseRequested);
            connect(row, &SimDeviceRow::deleteRequested, this, &SimGroupPanel::deleteRequested);
            return row;
        },
        [busy](SimDeviceRow *row, const SimDevice &d) { row->set(d, busy); });
}

QString SimGroupPanel::shownSize() const
{
    // The chip holds the untranslated text; shownSize returns it translated.
    return Tr::text(m_size->text());
}

QList<SimDeviceRow *> SimGroupPanel::rows() const
{
    QList<SimDeviceRow *> list;
    // Walking the layout rather than m_rows gives the rows in on-screen order.
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *row = qobject_cast<SimDeviceRow *>(m_rowsLayout->itemAt(i)->widget()))
            list.append(row);
    return list;
}
