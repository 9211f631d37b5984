#pragma once

#include <string>

// Catalogue bodies as the servers deliver them, every record kept by the
// readers: IDs first, first + 1, ... in catalogue order. The farm body is UTF-8
// with Chinese suit names, so it has to pass the conversion.
inline std::string FarmCatalogue(int first, int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data><item_info>{\"item_info\": [";
    for (int id = first; id < first + count; ++id) {
        text += "{\"FBPrice\": 0, \"desc\": \"\xE6\x98\xA5\xE5\xA4\xA9\", \"exp\": 120, \"id\": " +
                std::to_string(id) + ", \"name\": \"house " + std::to_string(id) +
                "\", \"price\": 36000, \"type\": 2, \"valid\": 2592000}, ";
    }
    text += "]}</item_info></data>\n";
    return text;
}

inline std::string PastureCatalogue(int first, int count)
{
    std::string text = "[";
    for (int id = first; id < first + count; ++id) {
        text += "{\"itemId\":" + std::to_string(id) +
                ",\"itemName\":\"Fence\",\"itemDesc\":\"Ranch\",\"itemType\":101,"
                "\"itemValidTime\":604800,\"price\":1200,\"exp\":30,\"level\":1},";
    }
    text += "]";
    return text;
}
