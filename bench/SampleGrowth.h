#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A large catalogue made from a sample: the records between `open` and
// `close` repeated, `joint` between the copies, until the text holds `size`
// bytes, between the sample's own head and tail. "" when the sample lacks the
// two markers.
inline std::string GrowSample(std::string_view sample, std::string_view open, std::string_view close,
                              std::string_view joint, std::size_t size)
{
    const std::size_t first = sample.find(open);
    const std::size_t last = sample.rfind(close);
    if (first == std::string_view::npos || last == std::string_view::npos || last <= first + open.size())
        return {};
    const std::string_view head = sample.substr(0, first + open.size());
    const std::string_view records = sample.substr(first + open.size(), last - first - open.size());
    const std::string_view tail = sample.substr(last);

    std::string text;
    text.reserve(size + records.size() + head.size() + tail.size());
    text += head;
    text += records;
    while (text.size() + tail.size() < size) {
        text += joint;
        text += records;
    }
    text += tail;
    return text;
}
