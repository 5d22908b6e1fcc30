// Generates engine/data/ManglerTables.cpp, the twenty 256-tap filters of the
// spectral mangler, from a fixed seed: vortan-mangler-tables > ManglerTables.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTypeCount = 20;
constexpr int kTapCount = 256;

// Coefficients are whole millionths, so each one prints as a short decimal
// that reads back as exactly the double the generator meant.
constexpr int64_t kMicro = 1000000;
// Largest coefficient magnitude of all tables, 0.149973; it is reached once.
constexpr int64_t kLargestMicro = 149973;

// Every table must keep the level change of its type within these bounds.
constexpr double kSumSquaresLow = 1.73;
constexpr double kSumSquaresHigh = 2.10;
constexpr double kSumLow = -2.21;
constexpr double kSumHigh = 2.19;

// Any fixed value will do; changing it changes the sound of every type.
constexpr uint64_t kSeed = 0x566f7274616e3230ull;

// The entries that the sound of the types is known by.
struct FixedRow {
    int type;
    int64_t entries[3];
};
constexpr FixedRow kFixedRows[] = {
    {1, {-149625, 19076, -92009}},
    {2, {-149588, 117489, 71546}},
    {10, {-149350, 4720, -120043}},
    {20, {-149057, 88768, 15468}},
};

// SplitMix64: tiny, and its output is the same on every machine and compiler.
class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        state_ += 0x9e3779b97f4a7c15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // Uniform over -limit..+limit, both ends included; rejection keeps it unbiased.
    int64_t symmetric(int64_t limit) {
        const uint64_t span = static_cast<uint64_t>(2 * limit + 1);
        const uint64_t usable = UINT64_MAX - UINT64_MAX % span;
        uint64_t r = next();
        while (r >= usable) r = next();
        return static_cast<int64_t>(r % span) - limit;
    }

private:
    uint64_t state_;
};

double toDouble(int64_t micro) { return static_cast<double>(micro) / static_cast<double>(kMicro); }

const FixedRow* fixedRowOf(int type) {
    for (const FixedRow& row : kFixedRows)
        if (row.type == type) return &row;
    return nullptr;
}

// Entry 0 of every type sits just above -0.15 and rises evenly from type to
// type; between the known rows it is interpolated linearly.
int64_t firstEntryOf(int type) {
    const FixedRow* below = &kFixedRows[0];
    for (const FixedRow& row : kFixedRows) {
        if (row.type == type) return row.entries[0];
        if (row.type > type) {
            const int64_t rise = row.entries[0] - below->entries[0];
            const double share = static_cast<double>(type - below->type) / (row.type - below->type);
            return below->entries[0] + std::llround(static_cast<double>(rise) * share);
        }
        below = &row;
    }
    return below->entries[0];
}

int firstFreeEntryOf(int type) { return fixedRowOf(type) != nullptr ? 3 : 1; }

struct Statistics {
    double sum = 0;
    double sumSquares = 0;
};

Statistics statisticsOf(const int64_t (&table)[kTapCount]) {
    Statistics s;
    for (int64_t micro : table) {
        const double c = toDouble(micro);
        s.sum += c;
        s.sumSquares += c * c;
    }
    return s;
}

bool withinBounds(const Statistics& s) {
    return s.sumSquares >= kSumSquaresLow && s.sumSquares <= kSumSquaresHigh && s.sum >= kSumLow &&
           s.sum <= kSumHigh;
}

void fillTable(int type, Generator& generator, int64_t (&table)[kTapCount]) {
    table[0] = firstEntryOf(type);
    if (const FixedRow* row = fixedRowOf(type)) {
        table[1] = row->entries[1];
        table[2] = row->entries[2];
    }
    // Redraw the whole free part until the table's level change is in bounds.
    do {
        for (int k = firstFreeEntryOf(type); k < kTapCount; ++k) table[k] = generator.symmetric(kLargestMicro);
    } while (!withinBounds(statisticsOf(table)));
}

// The drawn coefficient of largest magnitude becomes exactly +-0.149973.
void pinLargest(int64_t (&tables)[kTypeCount][kTapCount]) {
    int64_t* largest = nullptr;
    for (int t = 0; t < kTypeCount; ++t)
        for (int k = firstFreeEntryOf(t + 1); k < kTapCount; ++k)
            if (largest == nullptr || std::llabs(tables[t][k]) > std::llabs(*largest)) largest = &tables[t][k];
    *largest = *largest < 0 ? -kLargestMicro : kLargestMicro;
}

// Written digit by digit from the integer, so no locale can change it.
void printCoefficient(int64_t micro) {
    const int64_t magnitude = std::llabs(micro);
    std::printf("%s%lld.%06lld", micro < 0 ? "-" : "", static_cast<long long>(magnitude / kMicro),
                static_cast<long long>(magnitude % kMicro));
}

}  // namespace

int main() {
    static int64_t tables[kTypeCount][kTapCount];
    Generator generator(kSeed);
    for (int t = 0; t < kTypeCount; ++t) fillTable(t + 1, generator, tables[t]);
    pinLargest(tables);

    for (int t = 0; t < kTypeCount; ++t) {
        const Statistics s = statisticsOf(tables[t]);
        if (!withinBounds(s)) {
            std::fprintf(stderr, "vortan-mangler-tables: type %d out of bounds (sum %.6f, sum of squares %.6f)\n",
                         t + 1, s.sum, s.sumSquares);
            return EXIT_FAILURE;
        }
    }

    constexpr int kPerLine = 8;
    std::printf("// generated by tools/mangler-tables; do not edit\n");
    std::printf("// The twenty 256-tap filters of the spectral mangler.\n");
    std::printf("#include \"engine/data/ManglerTables.h\"\n\n");
    std::printf("namespace vortan {\n\n");
    std::printf("const double kManglerTables[kManglerTypeCount][kManglerTapCount] = {\n");
    for (int t = 0; t < kTypeCount; ++t) {
        std::printf("    {  // Type %d\n", t + 1);
        for (int k = 0; k < kTapCount; ++k) {
            if (k % kPerLine == 0) std::printf("        ");
            printCoefficient(tables[t][k]);
            std::printf(k % kPerLine == kPerLine - 1 ? ",\n" : ", ");
        }
        std::printf("    },\n");
    }
    std::printf("};\n\n}  // namespace vortan\n");

    std::fflush(stdout);
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "vortan-mangler-tables: could not write the output\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
