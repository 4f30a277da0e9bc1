#pragma once

#include "platform/DeploymentSettings.h"

#include <QString>

namespace vexa::config {

// A fresh install fills the location tables (provinces Sector, cantons Sector2, districts Sector3) from the
// file the deployment names in "ArchivoSectores" (".\" paths in the working folder), when all three are empty.
// One row per line, fields separated by ",", in UTF-8; blank lines and lines starting with "#" are skipped:
//   P,<province>,<name>
//   C,<province>,<canton>,<name>
//   D,<province>,<canton>,<district>,<name>
// Codes are 1 to 3 characters, names 1 to 30. The whole file is checked first: a bad line (an unknown kind,
// a missing or too long field, a canton of an unknown province, a district of an unknown canton, a repeated
// code) stops the load with its line number and nothing is loaded. Rows are added in one transaction.
enum class ResultadoSectores { SinArchivo, YaCargados, Cargados, Error };
ResultadoSectores CargarSectoresIniciales(const DeploymentSettings& despliegue, QString* error);

} // namespace vexa::config
