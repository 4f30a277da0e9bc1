#pragma once

// The recibos folder holds the text receipts of each product and the receipt operations of each sale window
// (this file: the top-up and mobile PIN window's), which fill the sale result and record and print it. It
// belongs to the receipts layer and uses the rest of receipts, sales (the controllers' values), core and
// platform.

#include "receipts/SaleRecording.h"
#include "sales/telemas/TeleMasController.h"

#include <functional>

// The receipt operations of the top-up and mobile PIN window: the sale result is filled from the server's
// reply and the window's values, and handed to the product's receipt operation (ICE mobile PIN, or the
// operator's top-up).
namespace vexa::receipts {

// The sale result of a top-up reply (operacion "ta_ice_rec", "ta_fmovil_rec" or "ta_tuyo_rec"). A missing
// element is blank or 0, never the reader's marker.
ResultadoVenta resultadoRecarga(const QString& operacion, const xml::ReplyDocument& respuesta,
                                const telemas::DatosVenta& datos);
// The sale result of a PIN reply ("respuesta"), with the PIN already unscrambled.
ResultadoVenta resultadoPin(const xml::ReplyDocument& respuesta, const QString& pinClaro,
                            const telemas::DatosVenta& datos);

// What the receipts need from the terminal, as the window gives it. The configuration record is asked for at
// every sale (the window reads it again before each top-up).
struct PartesRecibo {
    std::function<const storage::Configuracion&()> configuracion;
    const ProcessState& glo;
    const DeploymentSettings& deployment;
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    const Scrambler& scrambler;
    VentasStore& ventas;
    ReceiptPrinter& printer;
    clerk::MessageSink& messages;
    clerk::YesNoQuestion& question;
    VoucherSink& vouchers;
};

// The context one sale is recorded and printed in, from the window's parts: their sales store, the clerk's
// login and name as they are at this sale.
SaleContext contextoVenta(const PartesRecibo& partes);

class RecibosTeleMas : public telemas::TeleMasRecibos {
  public:
    explicit RecibosTeleMas(PartesRecibo partes) : p_(std::move(partes)) {}

    void ImprimirReciboICEMovil(const xml::ReplyDocument& respuesta, const QString& pinClaro,
                                const telemas::DatosVenta& datos) override;
    void ImprimirReciboRecarga(const QString& operacion, const xml::ReplyDocument& respuesta,
                               const telemas::DatosVenta& datos, telemas::VentanaRecarga& ventana) override;

  private:
    PartesRecibo p_;
};

} // namespace vexa::receipts
