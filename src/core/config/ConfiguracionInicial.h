#pragma once

#include "platform/DeploymentSettings.h"
#include "platform/storage/Storage.h"

namespace vexa::config {

// A fresh install: when the configuration record 1 does not exist, it is created from the first values in the
// deployment settings, section [Configuracion], one key per field of the record named without its prefix
// ("NUMERODETALLISTA", "SANAA_IP", "FTPCLAVE" ...). A field without a key takes its default: CODIGO 1,
// TipoImpresora 0, PuertoSerial "com1", Paridad "N", DataBits "8", StopBit "1", other texts empty and other
// numbers 0. Numbers are decimal integers; the DECIMAL field takes "123.45". The record goes through the
// table's validating write, so a value outside a field's list is refused with "Error en Valor".
//
// Called by the start-up code after the tables are open and before the main window opens. True when record 1
// exists afterwards (*creado tells whether it was made now); false with the error (Spanish text) otherwise.
// An existing record 1 is never changed.
bool CrearConfiguracionInicial(const DeploymentSettings& despliegue, storage::Error* error = nullptr,
                               bool* creado = nullptr);

// The same for the start-up's hook (Inicio::setProvisionConfig): the error as the Spanish text only.
bool ProvisionarConfiguracion(const DeploymentSettings& despliegue, QString* error);

} // namespace vexa::config
