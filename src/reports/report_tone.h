#pragma once

// The colours a figure of the report screens can take; the screens turn them into colours of
// their own.
enum class Tone
{
    Normal,
    Green,
    Orange,
    Red,
    Amber
};

// Sums of money in doubles leave traces such as 1e-14 where the amounts are equal. Figures this
// close to a threshold count as on it.
constexpr double kMoneyNoise = 1e-9;
