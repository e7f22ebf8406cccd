#pragma once

// How a quote answer, or a whole fetchQuote call, ended.
enum class QuoteOutcome {
    Fields,       // the answer passed both checks; the fields hold it
    TooShort,     // no quoted text, or shorter than the caller's minimum length
    NoCurrentDate // the date check failed (for fetchQuote: in all five attempts)
};
