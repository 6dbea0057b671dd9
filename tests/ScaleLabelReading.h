// Scale labels read as a user reads them: the number a label writes and how
// closely it writes it (half a unit of its last digit), and the faults of a
// column of labels against the values of their grid lines.
#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ReadLabel {
    double value;
    double within; // half a unit of the label's last digit
};

// Nothing when the text is not one number ("1.5e+04", "-0.25", "20000").
inline std::optional<ReadLabel> ReadScaleLabel(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0')
        return std::nullopt;
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    return ReadLabel{value, 0.5 * std::pow(10.0, exponent - decimals)};
}

// Each label with the value of the line it names: a label that is no
// number, one that misstates its line beyond its own precision (or, coarser
// than whole numbers, does not read the whole number), and two that read
// the same value, each told in words; none when all are right.
inline std::vector<std::string> LabelFaults(const std::vector<std::pair<std::string, double>>& labels) {
    std::vector<std::string> faults;
    std::vector<double> read;
    for (const auto& [text, line] : labels) {
        const std::optional<ReadLabel> label = ReadScaleLabel(text);
        if (!label) {
            faults.push_back("\"" + text + "\" is no number");
            continue;
        }
        // The line's value comes from single-precision ends. A label coarser
        // than whole numbers ("2e+04") must read the whole number itself.
        const double slack = std::fabs(line) * 1e-6;
        const bool coarse = label->within > 0.5;
        if (coarse ? std::fabs(label->value - std::round(line)) > slack + 1e-9
                   : std::fabs(label->value - line) > label->within * (1 + 1e-9) + slack)
            faults.push_back("\"" + text + "\" names the line " + std::to_string(line));
        for (double other : read)
            if (other == label->value)
                faults.push_back("\"" + text + "\" names two lines");
        read.push_back(label->value);
    }
    return faults;
}

inline std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : ", ") + text;
    return all;
}
