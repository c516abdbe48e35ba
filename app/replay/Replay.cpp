/*
 * Turns a replay into lines of text and back, and moves that text to and from disk. WriteReplay
 * emits nine header lines, then events, checkpoints, one result line and a checksum of all that
 * precedes it. ReadReplay walks the same order as a forward-only sequence of sections, splitting
 * each line with Words, and gives up at the first problem with a message naming the line.
 * LoadReplay and SaveReplay add the file handling and put the path in front of the message. A
 * change to the layout has to be made in both the writer and the reader.
 */
#include "app/replay/Replay.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/commands/GameNames.h"
#include "library/GameUtility.h"
#include "platform/FileWrite.h"
#include "platform/FloatChars.h"

namespace {

constexpr std::string_view kMagic = "stairhop-replay";

// A float printed so that reading it back gives the same bits.
std::string FloatText(float v) {
    // Nine significant digits tell any two floats apart; the longest results, such as
    // -1.17549435e-38, fit the buffer easily.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// One line's words, split at single spaces, read left to right. Each reader returns false
// with the problem recorded; the first problem is the one reported.
class Words {
public:
    // Two spaces in a row make an empty word: "a  b" gives "a", "" and "b", so Count(2) refuses
    // it. An empty line gives one empty word. The words are views into the line, so its text must
    // outlive this object.
    Words(std::string_view line, int number) : line_(line), number_(number) {
        size_t start = 0;
        while (start <= line.size()) {
            const size_t space = line.find(' ', start);
            const size_t end = space == std::string_view::npos ? line.size() : space;
            words_.push_back(line.substr(start, end - start));
            if (space == std::string_view::npos) break;
            start = space + 1;
        }
    }
    size_t count() const { return words_.size(); }
    // Past the end this gives an empty word, which the number readers refuse, so a short line
    // fails with a message instead of reading out of bounds.
    std::string_view at(size_t i) const { return i < words_.size() ? words_[i] : std::string_view(); }

    // Returning false lets a check end a chain of && with its message kept; later calls leave that
    // first message alone.
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = "line " + std::to_string(number_) + ": " + why;
        return false;
    }
    const std::string& error() const { return error_; }

    bool Count(size_t n, std::string_view what) {
        if (words_.size() == n) return true;
        return Fail("expected " + std::string(what) + " (" + std::to_string(n) + " words), got " +
                    std::to_string(words_.size()));
    }
    // The number must fill the whole word: "12x" stops early, "+5" does not parse and an overflow
    // sets ec, so all three are refused. T is deduced from min, max and out together, which is why
    // callers with mixed types name it. out changes only on success.
    template <class T>
    bool Whole(size_t i, T min, T max, std::string_view what, T& out) {
        const std::string_view w = at(i);
        T v{};
        const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (w.empty() || ec != std::errc() || p != w.data() + w.size() || v < min || v > max)
            return Fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", got '" + Printable(w) + "'");
        out = v;
        return true;
    }
    // Leading zeros are required, so "ff" is refused, and "0x" is no help because parsing stops at
    // the x. Parsing goes straight into out, which may therefore be changed even when the word is
    // refused.
    bool Hex(size_t i, std::string_view what, uint64_t& out) {
        const std::string_view w = at(i);
        const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, 16);
        if (w.size() != 16 || ec != std::errc() || p != w.data() + w.size())
            return Fail(std::string(what) + " must be 16 hexadecimal digits, got '" + Printable(w) + "'");
        return true;
    }
    // The range test is written as a negated "inside" so that NaN, which compares false with
    // everything, is refused as well. As in Hex, out may be changed on failure.
    bool Real(size_t i, double min, double max, std::string_view what, double& out) {
        const std::string_view w = at(i);
        const auto [p, ec] = eng::FromChars(w.data(), w.data() + w.size(), out);
        if (w.empty() || ec != std::errc() || p != w.data() + w.size() || !(out >= min && out <= max))
            return Fail(std::string(what) + " must be a number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", got '" + Printable(w) + "'");
        return true;
    }
    bool Key(size_t i, std::string_view key) {
        if (at(i) == key) return true;
        return Fail("expected '" + std::string(key) + "', got '" + Printable(at(i)) + "'");
    }

    // Text from the file, cut short and with anything unprintable shown as '?', fit for a message.
    static std::string Printable(std::string_view w) {
        std::string out;
        // At most 40 characters are kept, so a damaged file cannot flood the message.
        for (char c : w.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
        if (w.size() > 40) out += "...";
        return out;
    }

private:
    std::string_view line_;
    int number_;
    std::vector<std::string_view> words_;
    std::string error_;
};

// Searches with the same StageModeName the writer uses, so a written name leads back to its mode.
// The loop ends at GoldBonus: a mode numbered after it would not be found until this bound is
// moved. None can be returned, and the caller has to refuse it.
std::optional<eStageMode> ModeNamed(std::string_view name) {
    for (int m = 0; m <= static_cast<int>(eStageMode::GoldBonus); ++m)
        if (name == StageModeName(static_cast<eStageMode>(m))) return static_cast<eStageMode>(m);
    return std::nullopt;
}

}  // namespace

// The usual reflected CRC-32, one bit at a time; "123456789" gives cbf43926 and empty text gives
// 0. Bytes are taken as unsigned because a negative char would be sign-extended and disturb the
// upper bits.
uint32_t ReplayChecksum(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0 - (crc & 1) is a mask: all ones when the low bit is set, so the polynomial is mixed
        // in, and zero otherwise, so it is only a shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string WriteReplay(const Replay& r) {
    std::string out;
    // A guess at the size to spare reallocations; a longer text still grows as needed.
    out.reserve(256 + r.events.size() * 12 + r.checkpoints.size() * 26);
    const auto line = [&](const std::string& text) { out += text + "\n"; };
    // The reader knows the header lines by position, so these nine must stay in this order.
    line(std::string(kMagic) + " " + std::to_string(r.format));
    line("rules " + std::to_string(r.rules));
    line("tables " + GameUtility::GetHex64(r.tables));
    line("stage " + std::to_string(r.stage));
    line(std::string("mode ") + StageModeName(r.mode));
    line("seed " + std::to_string(r.seed));
    const ReplayProgress& p = r.progress;
    line("progress " + std::to_string(p.character) + " " + std::to_string(p.gold) + " " + std::to_string(p.freeze) +
         " " + std::to_string(p.limitTime) + " " + std::to_string(p.coin) + " " + std::to_string(p.reward));
    line("every " + std::to_string(r.every));
    line("lobby " + std::to_string(r.lobbyFrames));
    for (const ReplayEvent& e : r.events) {
        // The kind's own value is its letter in the file, and the reader casts the letter straight
        // back.
        std::string text(1, static_cast<char>(e.kind));
        text += " " + std::to_string(e.frame);
        if (e.kind == ReplayEvent::Kind::Pointer) text += " " + FloatText(e.x) + " " + FloatText(e.y);
        line(text);
    }
    for (const ReplayCheckpoint& c : r.checkpoints) line("c " + std::to_string(c.frame) + " " + GameUtility::GetHex64(c.hash));
    const ReplayResult& s = r.result;
    char time[32];
    // The time is kept to three decimals, so 12.3456 comes back as 12.346; it does not survive bit
    // for bit as the pointer positions do.
    std::snprintf(time, sizeof time, "%.3f", s.time);
    line("result " + std::to_string(s.frames) + " success " + std::to_string(s.success ? 1 : 0) + " timeout " +
         std::to_string(s.timedOut ? 1 : 0) + " floor " + std::to_string(s.floor) + " time " + time + " taps " +
         std::to_string(s.taps) + " coins " + std::to_string(s.coins) + " sheep " + std::to_string(s.sheepCaught) +
         " rank " + std::to_string(s.rank));
    // Taken over everything so far, including the newline of the result line; the reader sums the
    // same bytes, up to the start of the crc line.
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", ReplayChecksum(out));
    line(std::string("crc ") + crc);
    return out;
}

// Gives a replay only when every line, the order of the sections and the checksum hold; otherwise
// nothing, with the reason in error if the caller passed one.
std::optional<Replay> ReadReplay(std::string_view text, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Checked before any parsing, so the work is bounded by the size limit.
    if (text.size() > kReplayMaxBytes)
        return fail("the file is " + std::to_string(text.size()) + " bytes, more than a replay can be (" +
                    std::to_string(kReplayMaxBytes) + ")");
    if (text.empty()) return fail("line 1: the file is empty");
    // The space is part of the test, so a longer first word that merely begins with the magic is
    // refused. It also means the first header line need not check its key again.
    if (text.substr(0, kMagic.size() + 1) != std::string(kMagic) + " ")
        return fail("line 1: not a Stairhop replay (it starts with '" +
                    Words::Printable(text.substr(0, text.find('\n'))) + "')");

    Replay r;
    int number = 0;
    size_t pos = 0;
    enum class Section { Header, Events, Checkpoints, Result, Crc, Done } section = Section::Header;
    int headerLine = 0;
    // A billion fits in an int with room to spare, unlike the gold, which may use the full 32-bit
    // range.
    constexpr int kMaxInt = 1000000000;
    while (pos < text.size()) {
        ++number;
        const size_t nl = text.find('\n', pos);
        // The last line needs its newline too; without one, a file cut in the middle of a number
        // could pass for a shorter number.
        if (nl == std::string_view::npos)
            return fail("line " + std::to_string(number) + ": the last line has no end (the file is cut short)");
        const std::string_view line = text.substr(pos, nl - pos);
        const size_t lineStart = pos;
        pos = nl + 1;
        if (section == Section::Done)
            return fail("line " + std::to_string(number) + ": text after the checksum line");
        // Carriage returns and tabs count as unprintable, so a file whose line ends were turned
        // into CR LF is refused at its first line. The offset reported is from the start of the
        // file, not of the line.
        for (size_t i = 0; i < line.size(); ++i)
            if (static_cast<unsigned char>(line[i]) < 0x20 || static_cast<unsigned char>(line[i]) > 0x7e)
                return fail("line " + std::to_string(number) + ": a byte that is not printable text (offset " +
                            std::to_string(lineStart + i) + ")");
        Words w(line, number);
        bool ok = true;
        if (section == Section::Header) {
            // The counter picks the line expected next, so a missing or swapped header line fails
            // on its key. A failed case only clears ok; the shared check below the switch returns
            // the message.
            switch (headerLine++) {
                case 0: {
                    int version = 0;
                    ok = w.Count(2, "'stairhop-replay VERSION'") && w.Whole(1, 0, kMaxInt, "the format version", version);
                    // Tested on the first line, so a file in another format is reported as such
                    // and not as some odd line further down.
                    if (ok && version != kReplayFormatVersion)
                        ok = w.Fail("format version " + std::to_string(version) + " is not read by this build (it reads " +
                                    std::to_string(kReplayFormatVersion) + ")");
                    r.format = version;
                    break;
                }
                case 1: ok = w.Count(2, "'rules N'") && w.Key(0, "rules") && w.Whole(1, 0, kMaxInt, "rules", r.rules); break;
                case 2: ok = w.Count(2, "'tables HASH'") && w.Key(0, "tables") && w.Hex(1, "the tables' hash", r.tables); break;
                case 3: ok = w.Count(2, "'stage N'") && w.Key(0, "stage") && w.Whole(1, 1, kMaxInt, "the stage", r.stage); break;
                case 4: {
                    ok = w.Count(2, "'mode NAME'") && w.Key(0, "mode");
                    // The name is looked up only once the line's shape is right, so an earlier
                    // message is not followed by a second one.
                    const auto mode = ok ? ModeNamed(w.at(1)) : std::nullopt;
                    if (ok && (!mode || *mode == eStageMode::None))
                        ok = w.Fail("unknown stage mode '" + Words::Printable(w.at(1)) + "'");
                    if (mode) r.mode = *mode;
                    break;
                }
                case 5:
                    // The type is named because the literal 0 is an int and would clash with
                    // UINT64_MAX in deduction.
                    ok = w.Count(2, "'seed S'") && w.Key(0, "seed") &&
                         w.Whole<uint64_t>(1, 0, UINT64_MAX, "the seed", r.seed);
                    break;
                case 6: {
                    ReplayProgress& p = r.progress;
                    ok = w.Count(7, "'progress CHARACTER GOLD FREEZE LIMITTIME COIN REWARD'") && w.Key(0, "progress") &&
                         w.Whole(1, 1, kMaxInt, "the character", p.character) &&
                         w.Whole(2, 0, INT32_MAX, "the gold", p.gold) && w.Whole(3, 0, kMaxInt, "the freeze level", p.freeze) &&
                         w.Whole(4, 0, kMaxInt, "the limit-time level", p.limitTime) &&
                         w.Whole(5, 0, kMaxInt, "the coin level", p.coin) &&
                         w.Whole(6, 0, kMaxInt, "the reward level", p.reward);
                    break;
                }
                case 7:
                    ok = w.Count(2, "'every N'") && w.Key(0, "every") &&
                         w.Whole(1, 1, static_cast<int>(kReplayMaxFrames), "the checkpoint interval", r.every);
                    break;
                case 8:
                    ok = w.Count(2, "'lobby FRAMES'") && w.Key(0, "lobby") &&
                         w.Whole<int64_t>(1, 0, kReplayMaxFrames, "the lobby's frames", r.lobbyFrames);
                    // The ninth line closes the header; if it was bad, the check below returns
                    // before the new section matters.
                    section = Section::Events;
                    break;
            }
            if (!ok) return fail(w.error());
            continue;
        }
        const std::string_view head = w.at(0);
        // The length is tested before head[0] is read, as an empty line has an empty first word.
        // Once a checkpoint has been seen, an event letter no longer matches here and ends in the
        // "expected" message below.
        if (section == Section::Events && head.size() == 1 && std::string_view("LRPB").find(head[0]) != std::string_view::npos) {
            ReplayEvent e;
            e.kind = static_cast<ReplayEvent::Kind>(head[0]);
            const bool pointer = e.kind == ReplayEvent::Kind::Pointer;
            ok = w.Count(pointer ? 4 : 2, pointer ? "'P FRAME X Y'" : "'L|R|B FRAME'") &&
                 w.Whole<int64_t>(1, 0, kReplayMaxFrames, "the frame", e.frame);
            // L, R and B events keep 0, 0. Positions are bounded as doubles first, so narrowing
            // them to float cannot overflow.
            double x = 0, y = 0;
            if (ok && pointer)
                ok = w.Real(2, -100000.0, 100000.0, "x", x) && w.Real(3, -100000.0, 100000.0, "y", y);
            e.x = static_cast<float>(x);
            e.y = static_cast<float>(y);
            // Equal frames are allowed, and such events keep their order in the file: 10, 10, 12
            // passes, 10, 9 does not.
            if (ok && !r.events.empty() && e.frame < r.events.back().frame)
                ok = w.Fail("frame " + std::to_string(e.frame) + " comes after frame " +
                            std::to_string(r.events.back().frame) + ": events must be in frame order");
            // Tested before the push, so exactly kReplayMaxEvents events are accepted and the next
            // one is refused.
            if (ok && r.events.size() >= kReplayMaxEvents)
                ok = w.Fail("more than " + std::to_string(kReplayMaxEvents) + " events");
            if (!ok) return fail(w.error());
            r.events.push_back(e);
            continue;
        }
        // The first checkpoint ends the events for good.
        if ((section == Section::Events || section == Section::Checkpoints) && head == "c") {
            section = Section::Checkpoints;
            ReplayCheckpoint c;
            ok = w.Count(3, "'c FRAME HASH'") && w.Whole<int64_t>(1, 0, kReplayMaxFrames, "the frame", c.frame) &&
                 w.Hex(2, "the checkpoint's hash", c.hash);
            // Stricter than for events: two checkpoints on one frame are refused.
            if (ok && !r.checkpoints.empty() && c.frame <= r.checkpoints.back().frame)
                ok = w.Fail("checkpoint frame " + std::to_string(c.frame) + " is not after " +
                            std::to_string(r.checkpoints.back().frame));
            if (ok && r.checkpoints.size() >= kReplayMaxEvents)
                ok = w.Fail("more than " + std::to_string(kReplayMaxEvents) + " checkpoints");
            if (!ok) return fail(w.error());
            r.checkpoints.push_back(c);
            continue;
        }
        // This section is entered only through a checkpoint, so a result needs at least one before
        // it, and back() below has an element to return.
        if (section == Section::Checkpoints && head == "result") {
            ReplayResult& s = r.result;
            int success = 0, timeout = 0;
            // Eighteen words: "result", its frames, and eight pairs of name and value. Names sit
            // at even positions and values at odd ones, so a new pair shifts nothing if it is
            // added at the end and the count is raised by two.
            ok = w.Count(18, "'result FRAMES success 0|1 timeout 0|1 floor N time T taps N coins N sheep N rank N'") &&
                 w.Whole<int64_t>(1, 0, kReplayMaxFrames, "the result's frames", s.frames) && w.Key(2, "success") &&
                 w.Whole(3, 0, 1, "success", success) && w.Key(4, "timeout") && w.Whole(5, 0, 1, "timeout", timeout) &&
                 w.Key(6, "floor") && w.Whole(7, 0, kMaxInt, "the floor", s.floor) && w.Key(8, "time") &&
                 w.Real(9, 0.0, static_cast<double>(kReplayMaxFrames), "the time", s.time) && w.Key(10, "taps") &&
                 w.Whole(11, 0, kMaxInt, "the taps", s.taps) && w.Key(12, "coins") &&
                 w.Whole(13, 0, kMaxInt, "the coins", s.coins) && w.Key(14, "sheep") &&
                 w.Whole(15, 0, kMaxInt, "the sheep", s.sheepCaught) && w.Key(16, "rank") &&
                 w.Whole(17, 0, kMaxInt, "the rank", s.rank);
            s.success = success == 1;
            s.timedOut = timeout == 1;
            // The last checkpoint must fall on the result's own frame, so the end state has a hash
            // as well.
            if (ok && s.frames != r.checkpoints.back().frame)
                ok = w.Fail("the result is at frame " + std::to_string(s.frames) + " but the last checkpoint at " +
                            std::to_string(r.checkpoints.back().frame));
            // With the result at frame 600, an event at 599 is accepted and one at 600 is not.
            if (ok && !r.events.empty() && r.events.back().frame >= s.frames)
                ok = w.Fail("an event at frame " + std::to_string(r.events.back().frame) +
                            " is not before the result at frame " + std::to_string(s.frames));
            if (!ok) return fail(w.error());
            section = Section::Crc;
            continue;
        }
        if (section == Section::Crc && head == "crc") {
            // lineStart leaves out the crc line itself, matching what the writer had summed when
            // it added that line.
            const uint32_t want = ReplayChecksum(text.substr(0, lineStart));
            uint64_t got = 0;
            const std::string_view hex = w.at(1);
            const auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), got, 16);
            // Exactly eight digits, so the value fits in 32 bits and compares directly with the
            // computed sum.
            if (w.count() != 2 || hex.size() != 8 || ec != std::errc() || p != hex.data() + hex.size())
                return fail("line " + std::to_string(number) + ": expected 'crc' and 8 hexadecimal digits");
            if (got != want)
                return fail("line " + std::to_string(number) + ": the checksum does not match the text above it " +
                            "(the file was altered or damaged)");
            section = Section::Done;
            continue;
        }
        // Reached when a line fits nothing its section allows; the message names what could have
        // stood there.
        const char* expected = section == Section::Events        ? "an event (L, R, P, B) or a checkpoint (c)"
                               : section == Section::Checkpoints ? "a checkpoint (c) or the result line"
                                                                 : "the checksum line (crc)";
        return fail("line " + std::to_string(number) + ": expected " + expected + ", got '" + Words::Printable(line) + "'");
    }
    if (section == Section::Header && headerLine < 9)
        return fail("line " + std::to_string(number + 1) + ": the file ends inside its header (cut short)");
    if (section != Section::Done)
        return fail("line " + std::to_string(number + 1) +
                    (section == Section::Crc ? ": the file ends before its checksum line (cut short)"
                                             : ": the file ends before its result line (cut short)"));
    return r;
}

// Binary mode keeps the bytes as stored, with no newline translation that could upset the checksum
// or the printable test.
std::optional<Replay> LoadReplay(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be opened";
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    // The last, partly filled read sets the fail state but still has bytes to take, hence the
    // gcount test. A 10000-byte file gives 8192, then 1808, then 0, which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kReplayMaxBytes) break;  // ReadReplay refuses it, without reading the rest
    }
    // Reaching the end of the file does not set bad(), so only a real read error lands here.
    if (in.bad()) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    auto replay = ReadReplay(text, &why);
    if (!replay && error) *error = path + ": " + why;
    return replay;
}

bool SaveReplay(const Replay& replay, const std::string& path, std::string* error) {
    // The player's runs are theirs alone, and a kept best run is never left half written.
    const std::string text = WriteReplay(replay);
    std::string why;
    // Mode 0600 gives reading and writing to the owner alone. On failure, why carries the cause
    // into the message.
    if (eng::WriteFileWhole(path, text.data(), text.size(), 0600, &why)) return true;
    if (error) *error = path + ": cannot be written (" + why + ")";
    return false;
}
