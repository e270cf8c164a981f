/*
 * One simulator device shown as a row. set keeps a copy of the SimDevice, fills in the name,
 * status and size, and enables the erase and delete buttons according to whether the device is
 * running, has a UUID, is available, and whether the page is busy. paintEvent then draws the
 * status dot over the empty widget that holds its place. Both buttons emit the copy that was last
 * set, not anything read at click time.
 */
#include "ui/hub/SimDeviceRow.h"

#include "ui/hub/SimGroups.h"
#include "ui/kit/ClampedText.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Palette.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/Tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// kDot is the dot's diameter; a fixed kSizeWidth keeps the size column aligned from row to row.
constexpr int kDot = 9, kSizeWidth = 74;
}

SimDeviceRow::SimDeviceRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    m_dot = new QWidget(this);   // painted by the row
    m_dot->setFixedSize(kDot, kDot);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ClampedText(Fonts::system(13.5, QFont::DemiBold), Palette::text, 1, Qt::ElideRight, this);
    m_name->setObjectName(u"name"_s);
    m_status = new ClampedText(Fonts::system(11.5), Palette::white(0.6), 1, Qt::ElideRight, this);
    m_status->setObjectName(u"status"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    row->addLayout(texts);
    row->addStretch(1);

    m_size = textLabel(Fonts::system(13, QFont::DemiBold), 1.0, this);
    m_size->setObjectName(u"size"_s);
    m_size->setFixedWidth(kSizeWidth);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_size);

    m_erase = new IconButton(u"arrow.counterclockwise"_s, u"Erase: kosongkan app dan data, peranti kekal"_s, this);
    m_erase->setObjectName(u"erase"_s);
    m_delete = new IconButton(u"trash"_s, u"Padam peranti"_s, this);
    m_delete->setObjectName(u"delete"_s);
    row->addWidget(m_erase);
    row->addWidget(m_delete);
    connect(m_erase, &QAbstractButton::clicked, this, [this] { emit eraseRequested(m_device); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_device); });
}

QColor SimDeviceRow::statusColor(const SimDevice &device)
{
    // Running takes precedence over availability: a running device gets okColor whatever else
    // holds.
    if (device.isRunning())
        return Palette::okColor;
    return device.available ? Palette::white(0.3) : Palette::badColor;
}

QString SimDeviceRow::statusText(const SimDevice &device)
{
    // Said first: shutting such a device down would not make it erasable.
    if (!device.hasUuid())
        return u"Pengenal bukan UUID, tak diukur dan tak disentuh"_s;
    if (device.isRunning())
        return u"Hidup, matikan dulu untuk erase atau padam"_s;
    return device.available ? u"Dimatikan"_s : u"Tak tersedia, runtime hilang"_s;
}

void SimDeviceRow::set(const SimDevice &device, bool busy)
{
    m_device = device;
    // The udid in the object name lets a row be found by its device.
    setObjectName(u"device:"_s + device.udid);
    m_name->setText(Tr::text(device.name));
    m_status->setText(Tr::text(statusText(device)));
    // A device with no UUID is never measured, so it shows a dash rather than the "..." that
    // sizeText gives while a size is pending.
    const QString size = device.hasUuid() ? Tr::text(SimGroups::sizeText(device.size)) : u"-"_s;
    if (m_size->text() != size)
        m_size->setText(size);
    // An unavailable device can still be deleted, but there is nothing left to erase it with.
    const bool touchable = !device.isRunning() && device.hasUuid() && !busy;
    // For example, a stopped, unavailable device with a UUID on an idle page keeps delete enabled
    // and erase disabled; a running device or a busy page disables both buttons.
    m_erase->setEnabled(touchable && device.available);
    m_delete->setEnabled(touchable);
    // Repainting lets the dot pick up the new status colour.
    update();
}

QString SimDeviceRow::shownStatus() const
{
    return m_status->text();
}

QString SimDeviceRow::shownSize() const
{
    return m_size->text();
}

void SimDeviceRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(statusColor(m_device));
    // The dot widget only reserves the space; its geometry is in this row's coordinates, so the
    // ellipse lands on it.
    p.drawEllipse(QRectF(m_dot->geometry()));
}
