#pragma once

#include <QString>
#include <QVariant>

// The display pictures of fields on windows, vouchers and reports:
//   n[-][_|0|*]W[.P]  a number in W positions with P decimals (the value scaled by 10^P: cents for .2);
//                     "," between thousands unless a fill is given ("_" blanks, "0" zeros, "*" stars);
//                     "-" before a negative number
//   d6                a day number as dd/mm/yyyy (blank for no date)
//   t7                a time number in the system's short time form (blank for no time)
//   sW                a text cut to W characters, without trailing blanks
//   P###P             digits filling the "#" from the right, missing ones as 0 (the "P" are not printed)
// The result has no padding: the control or the report aligns it.
namespace vexa::receipts {

QString formatPicture(const QVariant& value, const QString& picture);

} // namespace vexa::receipts
