#pragma once

#include "receipts/recibos/RecibosTeleMas.h"
#include "sales/pines/VentasZunController.h"

// The receipt operations of the ICE card window: the sale result is filled from the server's reply and the
// window's values, and handed to the Viajera or Colibri receipt (or recorded without one).
namespace vexa::receipts {

// The sale result of a card reply ("respuesta"), with the PIN already unscrambled. A missing element is blank
// or 0, never the reader's marker.
ResultadoVenta resultadoTarjeta(const xml::ReplyDocument& respuesta, const QString& pinClaro,
                                const pines::DatosTarjeta& datos);

class RecibosVentasZun : public pines::RecibosTarjetas {
  public:
    explicit RecibosVentasZun(PartesRecibo partes) : p_(std::move(partes)) {}

    void ImprimirReciboViajera(const xml::ReplyDocument& r, const QString& pinClaro,
                               const pines::DatosTarjeta& datos) override;
    void ImprimirReciboColibri(const xml::ReplyDocument& r, const QString& pinClaro,
                               const pines::DatosTarjeta& datos) override;
    void RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro,
                            const pines::DatosTarjeta& datos) override;

  private:
    PartesRecibo p_;
};

} // namespace vexa::receipts
