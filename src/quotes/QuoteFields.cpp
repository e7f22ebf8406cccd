/*
 * Field reads give one shared empty array for any index outside 0..n-1; clear empties every slot
 * and resets n.
 */
#include "QuoteFields.h"

const QByteArray& QuoteFields::at(int i) const {
    static const QByteArray kEmpty;
    return i >= 0 && i < n ? slot[size_t(i)] : kEmpty;
}

void QuoteFields::clear() {
    for (QByteArray& text : slot)
        text.clear();
    n = 0;
}
