#pragma once

// A line's amount before tax: its quantity times its unit price, unrounded. Sums, taxes and
// the stored totals are all built on this one product, so they agree to the last bit.
inline double lineAmount(double qty, double price)
{
    return qty * price;
}
