#pragma once

#include "engine/CleanItem.h"

#include <QStringList>

/// The --scan mode: the whole cleaner engine without the interface, reported as plain lines.
namespace TerminalScan {

/// Scans every category ("big" only with --big) all at once, printing one timing line each in
/// catalogue order, then prints the report (--all lists up to 500 items per category instead of 4).
/// Nothing is saved or cleaned. Returns the exit status.
int run(const QStringList &args);

/// The lines after the timings: de-duplicates `categories` in place and gives the headers with
/// their item lines, the de-duplication summary and the check line.
QStringList report(QList<CleanCategory> &categories, bool all);

/// "Semakan: ..." over the removable whole-folder items that are not locked: whether a path
/// is there twice and how many lie inside another.
QString checkLine(const QList<CleanCategory> &categories);

}
