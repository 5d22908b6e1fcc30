// Reading the demo-song notation into timed messages, and writing those as
// the demo player's byte stream.
#include "tools/demo-songs/SongScore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

namespace vortan::songs {

namespace {

// Turns demo-song text into a time-ordered list of messages, and that list into the player's
// bytes. The text is cut into words, which ScoreReader carries out one by one, moving the current
// voice forward and collecting messages in reading order. Only when the whole text has been read
// are the voices merged by sorting on time. encodeSong relies on that order, since it stores the
// gaps between messages, and describeSong walks the bytes back into a readable listing.
constexpr double kTicksPerMinute = 6000.0;  // the player's 100 ticks per second
constexpr double kDefaultTempo = 120.0;     // quarter notes per minute: a quarter is 50 ticks
constexpr double kQuartersPerWhole = 4.0;
constexpr int kDefaultVelocity = 100;
constexpr int kDefaultOctave = 4;           // c4 is key 60
constexpr int kKeysPerOctave = 12;
constexpr int kLowestOctave = -1;           // c-1 is key 0
constexpr int kMaxData = 127;
constexpr double kMinGain = 0.3;
constexpr double kMaxGain = 3.0;
constexpr double kMaxTempo = 6000.0;        // a quarter note of one tick
constexpr int kMaxRepeat = 999;
constexpr int kMaxDivision = 1024;          // the shortest note value is 1/1024
// Limits what the song's length cannot: repeats nested around words that take no time, such as bar
// lines, would otherwise multiply without end in sight.
constexpr int64_t kMaxSteps = 1000000;      // words read, repeats counted
constexpr int32_t kMaxSongTicks = 60000;    // ten minutes
constexpr size_t kMaxEvents = 100000;

// Pitch bend: 14 bits, centre 8192; +1 is the top of the range.
constexpr int kBendCentre = 8192;
// A bend of +1 works out as 8192 + 8192 = 16384, one more than 14 bits hold, so the results are
// clamped to this.
constexpr int kBendTop = 16383;
constexpr int kBendLowBits = 7;
constexpr int kBendLowMask = 0x7F;

// Byte stream.
constexpr int kMaxDelta = 127;
// With the largest deltas this gives 0xFE and 0xFF, the same bytes as kPause and kEndOfSong.
// Position tells them apart: a delta stands only after a message's data bytes or after kPause.
constexpr uint8_t kDeltaBit = 0x80;
constexpr uint8_t kPause = 0xFE;
constexpr uint8_t kEndOfSong = 0xFF;

// Pitch classes of the note letters a..g.
constexpr int kLetterPitch[] = {9, 11, 0, 2, 4, 5, 7};

// One word of the notation, never empty, with the line it stands on for error messages.
struct Token {
    std::string text;
    int line = 0;
};

// A length as written: a share of a whole note (follows the tempo) or ticks.
struct Length {
    // Chooses which of the next two fields counts; the other is ignored.
    bool inTicks = false;
    double whole = 1.0 / kQuartersPerWhole;
    int32_t ticks = 0;
};

// What may follow a note or a closing chord bracket. An unset length or velocity means that a
// chord's value, or else the voice's, applies.
struct Suffix {
    std::optional<Length> length;
    std::optional<int> velocity;
    bool legato = false;
};

// One line of music with its own clock. Tempo, velocity, octave and length stay in force from word
// to word, and a voice that is taken up again finds them as it left them.
struct Voice {
    std::string name;
    double position = 0;  // ticks, kept exact so that rounding never adds up
    double quarterTicks = kTicksPerMinute / kDefaultTempo;
    int velocity = kDefaultVelocity;
    int octave = kDefaultOctave;
    Length length;
};

// Messages at the same tick play releases first, then everything else as
// written, then the releases of legato notes, which follow the next note's start.
enum class Order { Release = 0, AsWritten = 1, LegatoRelease = 2 };

// A message with its sorting keys. The sequence is its index in reading order and settles ties of
// tick and order.
struct TimedEvent {
    SongEvent event;
    Order order = Order::AsWritten;
    size_t sequence = 0;
};

// Held back until the chord closes, because the length and velocity shared by its notes are
// written after the bracket.
struct ChordNote {
    int key = 0;
    Suffix suffix;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The whole text must be a number, so "12x" is refused. std::from_chars does not accept a leading
// plus sign, hence its removal. After a failure the value may still have been changed ("12x"
// stores 12), so callers must not use it then.
template <typename T>
bool parseNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// std::from_chars also reads "inf" and "nan", and a NaN would slip through range checks written
// with < and >.
bool isFinite(double value) { return std::isfinite(value); }

// Cuts the text into words and drops white space and comments. "[c4 e4]:2" becomes "[", "c4", "e4"
// and "]:2": an opening bracket is a word by itself, while a closing one starts a word that
// carries its suffix.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '[' || c == '(') {
            tokens.push_back({std::string(1, c), line});
            ++i;
        } else {
            // A closing bracket keeps what is written right after it (":2@80",
            // "x4"). Inside a word '#' is a sharp; a comment starts a word.
            const size_t start = i++;
            // The word's first character is already taken, so a closing bracket there does not end
            // its own word, but one met later does.
            while (i < text.size()) {
                const char d = text[i];
                if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == '[' || d == '(' || d == ']' || d == ')')
                    break;
                ++i;
            }
            tokens.push_back({std::string(text.substr(start, i - start)), line});
        }
    }
    return tokens;
}

// Carries out the words of one text. The tokens stay unchanged while they are read, so repeats can
// go over the same range again. Methods return false after a failure, and that stops the reading
// all the way up. A reader serves one text, since read does not reset voices, messages or
// counters.
class ScoreReader {
public:
    bool read(std::string_view text, Score& score, std::string& error);

private:
    // Keeps only the first message, and returns false so that callers can report and leave in one
    // statement.
    bool fail(int line, const std::string& message) {
        if (error_.empty()) error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool run(size_t begin, size_t end, int depth);
    bool word(size_t& i, size_t end, int depth);
    bool argument(size_t& i, size_t end, std::string& text);
    Voice& voice();
    double ticksOf(const Length& length) const;
    // Rounds only the exact position, never a running sum of rounded lengths. Three :1/12 notes at
    // tempo 120 last 16.67 ticks each and end at 17, 33 and 50, so the beat is met again.
    int32_t tickAt(double position) const { return static_cast<int32_t>(std::llround(position)); }

    bool parseLength(std::string_view text, Length& length, int line);
    bool parseSuffix(std::string_view text, Suffix& suffix, int line);
    bool parsePitch(std::string_view& text, int& key, int line);

    bool note(const Token& token);
    bool chord(size_t& i, size_t end);
    bool rest(const Token& token);
    bool controller(const Token& token);
    bool bend(const Token& token);
    bool playNote(int key, const Suffix& suffix, const Length& length, int line);
    bool ramp(int status, int data1, double from, double to, std::string_view suffix, int line, bool isBend);
    bool add(int32_t tick, int status, int data1, int data2, Order order, int line);
    bool advance(const Length& length, int line);

    std::vector<Token> tokens_;
    std::vector<Voice> voices_;
    // An index rather than a pointer, because adding a voice may move the others in memory.
    size_t current_ = 0;
    // Tempo and velocity for voices yet to be created. They can change only until the first voice
    // exists; after that the words tempo and velocity touch the current voice alone, and a new
    // voice still starts from these.
    double songQuarterTicks_ = kTicksPerMinute / kDefaultTempo;
    int songVelocity_ = kDefaultVelocity;
    int64_t steps_ = 0;
    double gain_ = 1.0;
    bool gainSet_ = false;
    std::vector<TimedEvent> events_;
    std::string error_;
};

// Creates the unnamed voice when music comes before any voice line. From then on the song-wide
// tempo and velocity are settled. The reference holds only until another voice is added.
Voice& ScoreReader::voice() {
    if (voices_.empty()) {
        Voice v;
        v.quarterTicks = songQuarterTicks_;
        v.velocity = songVelocity_;
        voices_.push_back(v);
        current_ = 0;
    }
    return voices_[current_];
}

double ScoreReader::ticksOf(const Length& length) const {
    if (length.inTicks) return length.ticks;
    return length.whole * kQuartersPerWhole * voices_[current_].quarterTicks;
}

// Reads everything first, then checks the song as a whole, sorts it and fills the score. On
// failure the score is left untouched; on success the error is set to empty.
bool ScoreReader::read(std::string_view text, Score& score, std::string& error) {
    tokens_ = tokenize(text);
    const bool ok = run(0, tokens_.size(), 0);
    if (ok) {
        bool anyNote = false;
        int32_t end = 0;
        // The song lasts as long as its longest voice, so closing rests count.
        for (const Voice& v : voices_) end = std::max(end, tickAt(v.position));
        for (const TimedEvent& e : events_) {
            // A message can lie beyond its voice's position: a chord note with a length of its own
            // may outlast the chord.
            end = std::max(end, e.event.tick);
            // A note-on with velocity 0 is a release, so it does not count as a note.
            anyNote = anyNote || (e.event.status == kNoteOn && e.event.data2 > 0);
        }
        const int lastLine = tokens_.empty() ? 1 : tokens_.back().line;
        if (!anyNote) {
            fail(lastLine, "the song plays no note");
        } else if (end > kMaxSongTicks) {
            fail(lastLine, "the song is longer than ten minutes");
        } else {
            // A legato release of a key that starts again at the same tick
            // would end the new note; it goes before it instead.
            std::set<std::pair<int32_t, int>> starts;
            // Starts are gathered from all voices, since a release in one voice would also end the
            // same key started in another. In "c4~ c4" the release moves before the second start;
            // in "c4~ d4" it stays behind the start of d4.
            for (const TimedEvent& e : events_)
                if (e.event.status == kNoteOn && e.event.data2 > 0) starts.insert({e.event.tick, e.event.data1});
            for (TimedEvent& e : events_)
                if (e.order == Order::LegatoRelease && starts.count({e.event.tick, e.event.data1}) != 0)
                    e.order = Order::Release;
            // The messages were collected voice by voice, so a later voice's early messages still
            // stand behind the earlier voice's late ones.
            std::stable_sort(events_.begin(), events_.end(), [](const TimedEvent& a, const TimedEvent& b) {
                if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
                if (a.order != b.order) return a.order < b.order;
                return a.sequence < b.sequence;
            });
            score.gain = gain_;
            // Not less than the tick of the last message, which keeps encodeSong's final wait from
            // being negative.
            score.lengthTicks = end;
            score.events.clear();
            for (const TimedEvent& e : events_) score.events.push_back(e.event);
        }
    }
    error = error_;
    return error_.empty();
}

// Carries out the words from begin up to, but not including, end. A word that uses several tokens
// moves i to the last of them, and the loop then steps past it.
bool ScoreReader::run(size_t begin, size_t end, int depth) {
    for (size_t i = begin; i < end; ++i)
        if (!word(i, end, depth)) return false;
    return true;
}

bool ScoreReader::argument(size_t& i, size_t end, std::string& text) {
    // Within a repeat, end is the closing bracket, so "( tempo )" is reported here instead of
    // taking the bracket as the value.
    if (i + 1 >= end) return fail(tokens_[i].line, "'" + tokens_[i].text + "' needs a value after it");
    text = tokens_[++i].text;
    return true;
}

// Carries out one word, recursing through run for repeats. Named words are tested before single
// letters because gain, cc and bend begin with letters that are also notes.
bool ScoreReader::word(size_t& i, size_t end, int depth) {
    const Token& token = tokens_[i];
    // Counts a word again on every pass of a repeat.
    if (++steps_ > kMaxSteps) return fail(token.line, "repeats make the song too long to read");
    const std::string& w = token.text;
    std::string value;
    // Bar lines are for the eye only; bar lengths are not checked.
    if (w == "|") return true;
    if (w == "gain") {
        if (!argument(i, end, value)) return false;
        double gain = 0;
        // A gain inside a repeat of two or more passes also ends here, on the second pass.
        if (gainSet_) return fail(token.line, "the gain is given twice");
        if (!parseNumber(value, gain) || !isFinite(gain) || gain < kMinGain || gain > kMaxGain)
            return fail(token.line, "gain must be a number from 0.3 to 3.0");
        gain_ = gain;
        gainSet_ = true;
        return true;
    }
    if (w == "tempo") {
        if (!argument(i, end, value)) return false;
        double bpm = 0;
        if (!parseNumber(value, bpm) || !isFinite(bpm) || bpm <= 0 || bpm > kMaxTempo)
            return fail(token.line, "tempo must be quarter notes per minute, above 0 and at most 6000");
        // At tempo 90 a quarter is 6000 / 90 = 66.67 ticks; the fraction is kept.
        const double quarter = kTicksPerMinute / bpm;
        if (voices_.empty())
            songQuarterTicks_ = quarter;
        else
            voice().quarterTicks = quarter;
        return true;
    }
    if (w == "velocity" || w == "vel") {
        if (!argument(i, end, value)) return false;
        int velocity = 0;
        if (!parseNumber(value, velocity) || velocity < 1 || velocity > kMaxData)
            return fail(token.line, "velocity must be from 1 to 127");
        if (voices_.empty())
            songVelocity_ = velocity;
        else
            voice().velocity = velocity;
        return true;
    }
    if (w == "voice") {
        // A repeat therefore stays in the voice it began in on all its passes.
        if (depth > 0) return fail(token.line, "a voice cannot start inside a repeat");
        if (!argument(i, end, value)) return false;
        // The unnamed voice has an empty name, which no word can match, so it cannot be taken up
        // again once another voice is current.
        for (size_t v = 0; v < voices_.size(); ++v)
            if (voices_[v].name == value) {
                current_ = v;  // the voice goes on where it stopped
                return true;
            }
        // Unnamed music written before the first voice line stays a voice of its own.
        Voice v;
        v.name = value;
        v.quarterTicks = songQuarterTicks_;
        v.velocity = songVelocity_;
        // A new voice starts at tick 0, so it sounds together with the voices written before it.
        voices_.push_back(v);
        current_ = voices_.size() - 1;
        return true;
    }
    if (w == "(") {
        // Counts the inner brackets still open, so that the closing one found belongs to this
        // repeat. In "( c4 ( d4 )x2 )x3" the first closing bracket brings the count from 1 to 0,
        // and the second, met at 0, is the match.
        int nesting = 0;
        for (size_t j = i + 1; j < end; ++j) {
            const std::string& t = tokens_[j].text;
            if (t == "(") ++nesting;
            if (t.empty() || t.front() != ')') continue;
            if (nesting-- > 0) continue;
            // The number is the total of passes, and a bare ')' plays the group once. In the
            // example above c4 sounds three times and d4 six.
            int count = 1;
            const std::string_view rest = std::string_view(t).substr(1);
            if (!rest.empty() && (rest.front() != 'x' || !parseNumber(rest.substr(1), count) || count < 1 ||
                                  count > kMaxRepeat))
                return fail(tokens_[j].line, "a repeat ends with ')' or ')xN', N from 1 to 999");
            // Each pass reads the words afresh with whatever the last one left behind. "( c d5
            // )x2" in octave 4 plays c4 d5 c5 d5, because the second c takes over octave 5.
            for (int r = 0; r < count; ++r)
                if (!run(i + 1, j, depth + 1)) return false;
            // Skips the group and its closing bracket, which the passes have already covered.
            i = j;
            return true;
        }
        return fail(token.line, "'(' without its ')'");
    }
    // A matched closing bracket is consumed by its opening word, so one that arrives here has no
    // partner.
    if (!w.empty() && w.front() == ')') return fail(token.line, "')' without its '('");
    if (w == "[") return chord(i, end);
    if (!w.empty() && w.front() == ']') return fail(token.line, "']' without its '['");
    if (w.rfind("cc", 0) == 0) return controller(token);
    if (w.rfind("bend", 0) == 0) return bend(token);
    if (w.front() == 'r') return rest(token);
    if (w.front() >= 'a' && w.front() <= 'g') return note(token);
    return fail(token.line, "unknown word '" + w + "'");
}

// Reads what follows the colon: ticks ("70t"), a note value ("4") or a fraction of a whole note
// ("3/8"), the last two with optional dots. An empty text is refused. The length is written only
// on success, so the caller's default survives a failure.
bool ScoreReader::parseLength(std::string_view text, Length& length, int line) {
    const auto bad = [&] { return fail(line, "length ':" + std::string(text) + "': write :4, :8., :3/8 or :70t"); };
    if (!text.empty() && text.back() == 't') {
        int32_t ticks = 0;
        if (!parseNumber(text.substr(0, text.size() - 1), ticks) || ticks < 1 || ticks > kMaxSongTicks)
            return bad();
        length = Length{true, 0, ticks};
        return true;
    }
    size_t dots = 0;
    while (dots < text.size() && text[text.size() - 1 - dots] == '.') ++dots;
    std::string_view body = text.substr(0, text.size() - dots);
    int numerator = 1;
    int denominator = 0;
    const size_t slash = body.find('/');
    // Without a slash the numerator stays 1, so "4" means 1/4.
    if (slash != std::string_view::npos) {
        if (!parseNumber(body.substr(0, slash), numerator) || numerator < 1) return bad();
        body = body.substr(slash + 1);
    }
    if (!parseNumber(body, denominator) || denominator < 1 || denominator > kMaxDivision ||
        numerator > kMaxSongTicks)
        return bad();
    double whole = static_cast<double>(numerator) / denominator;
    double added = whole;
    // Every dot adds half of what was added before: "4.." is 0.25 + 0.125 + 0.0625 = 0.4375 of a
    // whole note. "8." is 0.1875, or 37.5 ticks at tempo 120.
    for (size_t d = 0; d < dots; ++d) {
        added /= 2;
        whole += added;
    }
    length = Length{false, whole, 0};
    return true;
}

// Takes off one mark and the text up to the next mark at a time, so the parts may come in any
// order: ":8@90~" and "~@90:8" mean the same. An empty text is valid and changes nothing.
bool ScoreReader::parseSuffix(std::string_view text, Suffix& suffix, int line) {
    while (!text.empty()) {
        const char mark = text.front();
        text.remove_prefix(1);
        size_t next = 0;
        while (next < text.size() && text[next] != ':' && text[next] != '@' && text[next] != '~') ++next;
        const std::string_view part = text.substr(0, next);
        text.remove_prefix(next);
        if (mark == ':') {
            if (suffix.length) return fail(line, "two lengths on one note");
            Length length;
            if (!parseLength(part, length, line)) return false;
            suffix.length = length;
        } else if (mark == '@') {
            int velocity = 0;
            if (suffix.velocity) return fail(line, "two velocities on one note");
            if (!parseNumber(part, velocity) || velocity < 1 || velocity > kMaxData)
                return fail(line, "velocity '@" + std::string(part) + "' must be from 1 to 127");
            suffix.velocity = velocity;
        } else if (mark == '~') {
            if (!part.empty()) return fail(line, "'~' must come last or before ':' or '@'");
            suffix.legato = true;
        } else {
            return fail(line, "after a note come only :length, @velocity and ~");
        }
    }
    return true;
}

// Takes the pitch off the front of the text and leaves the rest for parseSuffix. The text must
// begin with a letter from a to g, which callers check first, since the letter indexes a table.
bool ScoreReader::parsePitch(std::string_view& text, int& key, int line) {
    const std::string written(text);
    int pitch = kLetterPitch[text.front() - 'a'];
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
        // May leave the range 0 to 11 and so cross into the next octave: "cb4" is key 59, the same
        // as b3, and "b#4" is key 72, the same as c5.
        pitch += text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    size_t digits = 0;
    if (digits < text.size() && text[digits] == '-') ++digits;
    // Tells a lone minus sign, which is an error, from a missing octave, for which the voice's
    // last one is used.
    const size_t signLength = digits;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    int octave = voice().octave;
    if (digits > signLength) {
        if (!parseNumber(text.substr(0, digits), octave)) return fail(line, "bad octave in '" + written + "'");
        text.remove_prefix(digits);
    } else if (signLength > 0) {
        return fail(line, "bad octave in '" + written + "'");
    }
    // c4 gives (4 + 1) * 12 + 0 = 60, and g9 gives 10 * 12 + 7 = 127, the highest key.
    key = (octave - kLowestOctave) * kKeysPerOctave + pitch;
    if (key < 0 || key > kMaxData) return fail(line, "'" + written + "' is outside the keys c-1 to g9");
    // Remembered as written, not as it sounds: after "cb4" the octave is 4, although the key lies
    // in octave 3.
    voice().octave = octave;
    return true;
}

// Messages are appended in reading order whatever their tick; read sorts them at the end.
bool ScoreReader::add(int32_t tick, int status, int data1, int data2, Order order, int line) {
    if (events_.size() >= kMaxEvents) return fail(line, "the song has too many messages");
    events_.push_back({SongEvent{tick, status, data1, data2}, order, events_.size()});
    return true;
}

// Every step of time is checked at once, so no repeat can run on for long.
bool ScoreReader::advance(const Length& length, int line) {
    Voice& v = voice();
    v.position += ticksOf(length);
    if (v.position > kMaxSongTicks) return fail(line, "the song is longer than ten minutes");
    return true;
}

// Adds a note's start and release without moving the voice, so that a chord can call it several
// times for one position; the caller advances afterwards.
bool ScoreReader::playNote(int key, const Suffix& suffix, const Length& length, int line) {
    Voice& v = voice();
    const int32_t on = tickAt(v.position);
    // Rounded from the exact end, just as the next note's start will be, so that notes in a row
    // meet without a gap or an overlap.
    const int32_t off = tickAt(v.position + ticksOf(length));
    // With both on one tick the sort would put an ordinary release before its start, and the note
    // would never be ended.
    if (off <= on) return fail(line, "a note lasts less than one tick (10 ms)");
    const int velocity = suffix.velocity.value_or(v.velocity);
    if (!add(on, kNoteOn, key, velocity, Order::AsWritten, line)) return false;
    // The release is sent as a note-on with velocity 0, so encodeSong need not write a new status
    // byte between notes.
    return add(off, kNoteOn, key, 0, suffix.legato ? Order::LegatoRelease : Order::Release, line);
}

// A written length stays in force for the notes after it, but a velocity after '@' holds for this
// note alone.
bool ScoreReader::note(const Token& token) {
    std::string_view text = token.text;
    int key = 0;
    if (!parsePitch(text, key, token.line)) return false;
    Suffix suffix;
    if (!parseSuffix(text, suffix, token.line)) return false;
    Voice& v = voice();
    const Length length = suffix.length.value_or(v.length);
    if (!playNote(key, suffix, length, token.line)) return false;
    v.length = length;
    return advance(length, token.line);
}

// Collects notes up to the closing bracket, then starts them all at the voice's position. On
// success i is left on the closing bracket's token.
bool ScoreReader::chord(size_t& i, size_t end) {
    const int line = tokens_[i].line;
    std::vector<ChordNote> notes;
    for (size_t j = i + 1; j < end; ++j) {
        const Token& t = tokens_[j];
        if (!t.text.empty() && t.text.front() == ']') {
            if (notes.empty()) return fail(line, "a chord without notes");
            Suffix chordSuffix;
            if (!parseSuffix(std::string_view(t.text).substr(1), chordSuffix, t.line)) return false;
            Voice& v = voice();
            const Length length = chordSuffix.length.value_or(v.length);
            for (ChordNote& n : notes) {
                Suffix s = n.suffix;
                // A note's own velocity wins over the chord's; if neither is given, playNote takes
                // the voice's.
                if (!s.velocity) s.velocity = chordSuffix.velocity;
                s.legato = s.legato || chordSuffix.legato;
                // A note's own length changes only when that note ends. In "[c4:2 e4]:4" at tempo
                // 120, c4 lasts 100 ticks and e4 50, and the next word starts at tick 50 of the
                // chord.
                if (!playNote(n.key, s, s.length.value_or(length), t.line)) return false;
            }
            v.length = length;
            i = j;
            return advance(length, t.line);
        }
        if (t.text.empty() || t.text.front() < 'a' || t.text.front() > 'g')
            return fail(t.line, "only notes go inside a chord, not '" + t.text + "'");
        std::string_view text = t.text;
        ChordNote n;
        if (!parsePitch(text, n.key, t.line) || !parseSuffix(text, n.suffix, t.line)) return false;
        notes.push_back(n);
    }
    return fail(line, "'[' without its ']'");
}

bool ScoreReader::rest(const Token& token) {
    const std::string_view text = std::string_view(token.text).substr(1);
    Voice& v = voice();
    Length length = v.length;
    if (!text.empty()) {
        if (text.front() != ':') return fail(token.line, "a rest is 'r' or 'r:length'");
        if (!parseLength(text.substr(1), length, token.line)) return false;
    }
    // A rest's length carries over as a note's does: in "r:2 c4" the note is a half note too.
    v.length = length;
    return advance(length, token.line);
}

// Reads a single move or a sweep. "cc7=100>20:2" gives number 7, from 100, to 20 and the suffix
// ":2". A single move takes no time; a sweep moves the voice on by its length.
bool ScoreReader::controller(const Token& token) {
    const std::string_view text = std::string_view(token.text).substr(2);
    const size_t equals = text.find('=');
    int number = 0;
    if (equals == std::string_view::npos || !parseNumber(text.substr(0, equals), number) || number < 0 ||
        number > kMaxData)
        return fail(token.line, "a controller move is ccN=V or ccN=V>W:length, N and V from 0 to 127");
    std::string_view values = text.substr(equals + 1);
    const size_t arrow = values.find('>');
    const size_t colon = values.find(':');
    int from = 0;
    // The first value ends at whichever mark comes first. A missing mark is npos, the largest
    // size_t, so min picks the other one, and with neither the whole text is taken.
    if (!parseNumber(values.substr(0, std::min(arrow, colon)), from) || from < 0 || from > kMaxData)
        return fail(token.line, "controller values go from 0 to 127");
    if (arrow == std::string_view::npos) {
        if (colon != std::string_view::npos)
            return fail(token.line, "only a sweep takes a length: ccN=V>W:length");
        return add(tickAt(voice().position), kControlChange, number, from, Order::AsWritten, token.line);
    }
    values.remove_prefix(arrow + 1);
    const size_t suffixAt = values.find(':');
    int to = 0;
    if (suffixAt == std::string_view::npos) return fail(token.line, "a sweep needs a length: ccN=V>W:length");
    if (!parseNumber(values.substr(0, suffixAt), to) || to < 0 || to > kMaxData)
        return fail(token.line, "controller values go from 0 to 127");
    // The colon is passed along, since parseSuffix expects a mark at the front.
    return ramp(kControlChange, number, from, to, values.substr(suffixAt), token.line, false);
}

bool ScoreReader::bend(const Token& token) {
    std::string_view text = std::string_view(token.text).substr(4);
    const std::string usage = "a bend is bend=X or bend=X>Y:length, X and Y from -1 to 1";
    if (text.empty() || text.front() != '=') return fail(token.line, usage);
    text.remove_prefix(1);
    const size_t arrow = text.find('>');
    const size_t colon = text.find(':');
    double from = 0;
    // Written as a negated range check so that a NaN, for which every such comparison is false, is
    // refused as well.
    if (!parseNumber(text.substr(0, std::min(arrow, colon)), from) || !(from >= -1 && from <= 1))
        return fail(token.line, usage);
    if (arrow == std::string_view::npos) {
        if (colon != std::string_view::npos) return fail(token.line, "only a bend sweep takes a length");
        // Maps -1 to 0, 0 to 8192 and 0.5 to 12288. The message carries the low seven bits first:
        // 12288 is sent as 0 and 96.
        const int value = std::clamp(static_cast<int>(std::lround(kBendCentre + from * kBendCentre)), 0, kBendTop);
        return add(tickAt(voice().position), kPitchBend, value & kBendLowMask, value >> kBendLowBits,
                   Order::AsWritten, token.line);
    }
    text.remove_prefix(arrow + 1);
    const size_t suffixAt = text.find(':');
    double to = 0;
    if (suffixAt == std::string_view::npos || !parseNumber(text.substr(0, suffixAt), to) || !(to >= -1 && to <= 1))
        return fail(token.line, usage);
    // The 0 is not used, because ramp works out both data bytes of a bend itself.
    return ramp(kPitchBend, 0, from, to, text.substr(suffixAt), token.line, true);
}

// A sweep sends a message at every tick where the value changes, from the
// first value at its start to the last value at its end.
bool ScoreReader::ramp(int status, int data1, double from, double to, std::string_view suffixText, int line,
                       bool isBend) {
    // The sweep takes up time in its voice, so one that should run under a held note can be
    // written in another voice. Its length does not become the default for later notes.
    Suffix suffix;
    if (!parseSuffix(suffixText, suffix, line)) return false;
    if (suffix.velocity || suffix.legato || !suffix.length) return fail(line, "a sweep takes only a length");
    Voice& v = voice();
    const int32_t start = tickAt(v.position);
    const int32_t stop = tickAt(v.position + ticksOf(*suffix.length));
    // Also keeps the division below from being by zero.
    if (stop <= start) return fail(line, "a sweep lasts less than one tick (10 ms)");
    // No value sent is negative, so the first one always differs and is sent.
    int last = -1;
    for (int32_t t = start; t <= stop; ++t) {
        const double x = from + (to - from) * (t - start) / (stop - start);
        int value = 0;
        if (isBend)
            value = std::clamp(static_cast<int>(std::lround(kBendCentre + x * kBendCentre)), 0, kBendTop);
        else
            value = static_cast<int>(std::lround(x));
        // Leaves out repeated values: a sweep from 0 to 10 over 50 ticks sends 11 messages instead
        // of 51.
        if (value == last) continue;
        last = value;
        const bool ok = isBend ? add(t, status, value & kBendLowMask, value >> kBendLowBits, Order::AsWritten, line)
                               : add(t, status, data1, value, Order::AsWritten, line);
        if (!ok) return false;
    }
    return advance(*suffix.length, line);
}

// Writes a wait in pieces of at most 127 ticks. After a message the first piece is the message's
// own delta byte, written even when it is 0; the rest become pauses. 300 ticks after a message are
// FF, FE FF, FE AE, that is 127 + 127 + 46.
void writeWait(std::vector<uint8_t>& out, int32_t ticks, bool afterMessage) {
    if (afterMessage) {
        const int32_t delta = std::min(ticks, kMaxDelta);
        out.push_back(static_cast<uint8_t>(kDeltaBit | delta));
        ticks -= delta;
    }
    while (ticks > 0) {
        const int32_t delta = std::min(ticks, kMaxDelta);
        out.push_back(kPause);
        out.push_back(static_cast<uint8_t>(kDeltaBit | delta));
        ticks -= delta;
    }
}

}  // namespace

// Uses a new reader for each text, so nothing carries over from one song to the next.
bool readScore(std::string_view text, Score& score, std::string& error) {
    ScoreReader reader;
    return reader.read(text, score, error);
}

// Needs the events in order of tick and a length not before the last of them, as readScore leaves
// them. A single c4 at velocity 100 for 50 ticks becomes a status byte, 3C 64 B2, 3C 00 80 and FF.
std::vector<uint8_t> encodeSong(const Score& score) {
    std::vector<uint8_t> out;
    const std::vector<SongEvent>& events = score.events;
    // No message comes before the first wait, so it consists of pauses only. Without events it
    // covers the whole length.
    writeWait(out, events.empty() ? score.lengthTicks : events.front().tick, false);
    int lastStatus = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        const SongEvent& e = events[i];
        // A status byte is left out while it stays the same. Data bytes are at most 127, so their
        // clear top bit shows a reader that no new status was given.
        if (e.status != lastStatus) out.push_back(static_cast<uint8_t>(e.status));
        lastStatus = e.status;
        out.push_back(static_cast<uint8_t>(e.data1));
        out.push_back(static_cast<uint8_t>(e.data2));  // every status the notation writes has two data bytes
        const int32_t next = i + 1 < events.size() ? events[i + 1].tick : score.lengthTicks;
        writeWait(out, next - e.tick, true);
    }
    out.push_back(kEndOfSong);
    return out;
}

// The key must not be negative. Key 60 gives "c" and 60 / 12 - 1 = 4. Black keys are named as
// sharps, so a note written eb4 is shown as d#4.
std::string keyName(int key) {
    static const char* const kNames[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
    return kNames[key % kKeysPerOctave] + std::to_string(key / kKeysPerOctave + kLowestOctave);
}

// Gives a hex dump of 16 bytes to a row, then a line for each message with its tick. It follows
// the same rules as encodeSong, but stops with a remark when the data ends early.
std::string describeSong(const std::vector<uint8_t>& bytes) {
    std::string text;
    char line[64];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(line, sizeof line, "%02X%s", bytes[i], (i + 1) % 16 == 0 || i + 1 == bytes.size() ? "\n" : " ");
        text += line;
    }
    int32_t time = 0;
    int status = 0;
    size_t i = 0;
    // Reads the byte at i as a delta without testing its value, which is right only directly after
    // a message or a pause. At the end of the data it does nothing.
    auto delta = [&] {
        if (i < bytes.size()) time += bytes[i++] & kMaxDelta;
    };
    while (i < bytes.size()) {
        const uint8_t b = bytes[i];
        // Tested only where a message may begin. An FF that is a delta of 127 has been consumed by
        // then.
        if (b == kEndOfSong) {
            std::snprintf(line, sizeof line, "%6d  end\n", time);
            text += line;
            return text;
        }
        if (b == kPause) {
            ++i;
            delta();
            continue;
        }
        // A byte with its top bit clear is already data and belongs to the status read before.
        if (b & kDeltaBit) {
            status = b & midi::kKindMask;
            ++i;
        }
        // A message cut off before its second data byte is not printed.
        if (i + 2 > bytes.size()) break;
        const int d1 = bytes[i++];
        const int d2 = bytes[i++];
        if (status == kNoteOn && d2 > 0)
            std::snprintf(line, sizeof line, "%6d  on %s %d\n", time, keyName(d1 & kMaxData).c_str(), d2);
        else if (status == kNoteOn)
            std::snprintf(line, sizeof line, "%6d  off %s\n", time, keyName(d1 & kMaxData).c_str());
        else if (status == kControlChange)
            std::snprintf(line, sizeof line, "%6d  cc%d=%d\n", time, d1, d2);
        else if (status == kPitchBend)
            std::snprintf(line, sizeof line, "%6d  bend=%+.4f\n", time,
                          ((d2 << kBendLowBits | d1) - kBendCentre) / static_cast<double>(kBendCentre));
        else
            std::snprintf(line, sizeof line, "%6d  %02X %d %d\n", time, status, d1, d2);
        text += line;
        // Added after printing, because the delta is the wait that follows this message.
        delta();
    }
    text += "       (the data ends without an end byte)\n";
    return text;
}

}  // namespace vortan::songs
