import QtQuick 2.15

// A typed figure (a price, a discount, a percentage) takes a point before
// its decimals, as the figures of the account's files, the orders and the
// documents do, whatever language the computer is set to: in the language
// of a computer that writes "1,5" the point would be refused, and "1,12",
// let through, would be read as 1 or 112.
DoubleValidator {
    locale: "C"
    notation: DoubleValidator.StandardNotation
}
