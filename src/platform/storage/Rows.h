#pragma once

// One struct per table, named by its label, with one member per field named as the field without its
// prefix. Texts are QString; BYTE, SHORT, LONG, DATE (day number) and TIME (time number) are qint64;
// DECIMAL(d,p) is qint64 scaled by 10^p; a DIM(n) field is a QVector of n values.
// The structs are written from the same field lists as the dictionary (RowFields.h), by table family:
// configuration and users, sales, services.

#include "platform/storage/ConfigRows.h"
#include "platform/storage/SalesRows.h"
#include "platform/storage/ServiceRows.h"
