#pragma once

#include "engine/CleanItem.h"

/// The fixed catalogue of eight categories, in the order of scanning, listing and de-duplication.
namespace Catalog {
/// A fresh list of the eight categories, empty and unscanned.
QList<CleanCategory> blank();
/// The catalogue ids in order.
QStringList ids();
}
