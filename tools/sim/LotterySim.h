#pragma once

#include <QByteArray>
#include <QUrlQuery>

namespace vexa::sim {

// The lottery API of the demo: draws of each product, the matches of a sports-pool draw (even draws in the
// pick layout, odd ones with scores), and prize claims with a receipt of a few lines. Refusals: a draw query
// for the identity number "000" ("05"), a claim whose receipt ("comprobante") is empty or starts with "0".
class LotterySim {
  public:
    static constexpr const char* Path = "/integracionvexa/serviciospublicos.php";
    QByteArray answer(const QUrlQuery& query);

  private:
    qint64 recibo_ = 700100;
};

} // namespace vexa::sim
