// The picture of a tournament: the score matrix as a heat map (red: the row team lost, green: it
// won), and the Elo estimates as points with their error bars.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

namespace {

// Text for an XML document: the markup characters escaped, and (through Printable) nothing that
// XML 1.0 forbids, such as control characters or broken UTF-8 from a team's name.
std::string Xml(const std::string& s) {
    std::string out;
    for (char c : Printable(s)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HeatColour(double pct) {
    // 0 % red, 50 % pale yellow, 100 % green.
    const double t = std::clamp(pct / 100.0, 0.0, 1.0);
    int r, g, b;
    if (t < 0.5) {
        const double u = t / 0.5;
        r = 215 + static_cast<int>((255 - 215) * u);
        g = 48 + static_cast<int>((255 - 48) * u);
        b = 39 + static_cast<int>((191 - 39) * u);
    } else {
        const double u = (t - 0.5) / 0.5;
        r = 255 - static_cast<int>((255 - 26) * u);
        g = 255 - static_cast<int>((255 - 152) * u);
        b = 191 - static_cast<int>((191 - 80) * u);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
    return buf;
}

}  // namespace

std::string ResultsToSvg(const ResultsRc& res) {
    const int n = static_cast<int>(res.table.size());
    // The labels are team codes, which a plugin's file name can make long: the margins grow with
    // the longest (at most SVG_CHAR_WIDTH pixels a character in the 12-pixel font), and the column
    // labels stand upright so that long codes do not run into each other.
    std::size_t longest = 0;
    for (const StandingRc& t : res.table) longest = std::max(longest, Printable(t.code).size());
    const int labelW = static_cast<int>(longest) * SVG_CHAR_WIDTH;
    const int cell = 44, rowH = 26, eloW = 360;
    const int left = std::max(70, labelW + 16);
    const int top = std::max(70, 40 + labelW + 8);
    const int matrixW = left + n * cell + 20;
    const int eloLeft = matrixW + std::max(60, labelW + 16);
    const int width = eloLeft + eloW + 40;
    const int height = std::max(top + n * cell + 40, top + n * rowH + 60);
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\">Score of the row team against the column team (%)</text>\n";
    for (int j = 0; j < n; ++j) {
        const int x = left + j * cell + cell / 2 + 4, y = top - 8;
        s << "<text x=\"" << x << "\" y=\"" << y << "\" transform=\"rotate(-90 " << x << " " << y << ")\">"
          << Xml(res.table[static_cast<std::size_t>(j)].code) << "</text>\n";
    }
    for (int i = 0; i < n; ++i) {
        s << "<text x=\"" << left - 8 << "\" y=\"" << top + i * cell + cell / 2 + 4 << "\" text-anchor=\"end\">"
          << Xml(res.table[static_cast<std::size_t>(i)].code) << "</text>\n";
        for (int j = 0; j < n; ++j) {
            const double v = res.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            const int x = left + j * cell, y = top + i * cell;
            s << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << cell << "\" height=\"" << cell << "\" fill=\""
              << (v < 0 ? std::string("#dddddd") : HeatColour(v)) << "\" stroke=\"white\"><title>"
              << Xml(res.table[static_cast<std::size_t>(i)].name) << " against "
              << Xml(res.table[static_cast<std::size_t>(j)].name) << "</title></rect>\n";
            if (v >= 0)
                s << "<text x=\"" << x + cell / 2 << "\" y=\"" << y + cell / 2 + 4 << "\" text-anchor=\"middle\">"
                  << Fixed(v, 0) << "</text>\n";
        }
    }
    // Elo with error bars, on a common scale.
    double lo = 0, hi = 0;
    for (const StandingRc& t : res.table) {
        lo = std::min(lo, t.elo - t.eloMargin);
        hi = std::max(hi, t.elo + t.eloMargin);
    }
    if (hi - lo < 1) hi = lo + 1;
    auto xOf = [&](double v) { return eloLeft + (v - lo) / (hi - lo) * eloW; };
    s << "<text x=\"" << eloLeft << "\" y=\"24\" font-size=\"15\">Elo estimate with its 95% margin</text>\n";
    s << "<line x1=\"" << Fixed(xOf(0), 1) << "\" y1=\"" << top - 10 << "\" x2=\"" << Fixed(xOf(0), 1) << "\" y2=\""
      << top + n * rowH << "\" stroke=\"#999999\" stroke-dasharray=\"4 3\"/>\n";
    for (int i = 0; i < n; ++i) {
        const StandingRc& t = res.table[static_cast<std::size_t>(i)];
        const int y = top + i * rowH + rowH / 2;
        s << "<text x=\"" << eloLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << Xml(t.code) << "</text>\n";
        s << "<line x1=\"" << Fixed(xOf(t.elo - t.eloMargin), 1) << "\" y1=\"" << y << "\" x2=\""
          << Fixed(xOf(t.elo + t.eloMargin), 1) << "\" y2=\"" << y << "\" stroke=\"#333333\" stroke-width=\"2\"/>\n";
        s << "<g><title>" << Xml(t.name) << ": " << Fixed(t.elo, 0) << " +/- " << Fixed(t.eloMargin, 0)
          << "</title><circle cx=\"" << Fixed(xOf(t.elo), 1) << "\" cy=\"" << y << "\" r=\"5\" fill=\"#1f77b4\"/></g>\n";
    }
    s << "<text x=\"" << eloLeft << "\" y=\"" << top + n * rowH + 24 << "\">" << Fixed(lo, 0) << "</text>\n";
    s << "<text x=\"" << eloLeft + eloW << "\" y=\"" << top + n * rowH + 24 << "\" text-anchor=\"end\">+" << Fixed(hi, 0)
      << "</text>\n";
    s << "</svg>\n";
    return s.str();
}

}  // namespace glim::tournament
