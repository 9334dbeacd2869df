#pragma once
// Cosines and sines of the angles k * 2 pi / n, k = 0 .. n - 1, worked out once for each n
// and shared by every thread that draws, so an ellipse's points cost no trigonometry.
#include <cstdint>
#include <vector>

class CTrigTable {
public:
    /// The table for `count` angles (1 .. kMaxCount), built at its first use and kept for
    /// the process; null for a count outside that range or once the tables built so far
    /// hold kMaxEntries angles, so a drawing of many odd counts cannot grow them without
    /// bound. The values are exactly std::cos and std::sin of double(k) * 2 pi / count,
    /// so a caller without a table computes the same points.
    static const CTrigTable* ForCount(int count);

    /// Use ForCount: a table made here is not shared.
    explicit CTrigTable(int count);

    static double Angle(int k, int count);

    int GetCount() const { return int(m_cos.size()); }
    double Cos(int k) const { return m_cos[std::size_t(k)]; }
    double Sin(int k) const { return m_sin[std::size_t(k)]; }

    static constexpr int kMaxCount = 10000;
    static constexpr std::int64_t kMaxEntries = 1000000;  ///< 16 MiB at most

private:
    std::vector<double> m_cos;
    std::vector<double> m_sin;
};
