/*
 * Builds WAV and Ogg Vorbis files in memory and returns them as byte strings. The WAV side nests
 * RIFF chunks, while the Ogg side passes samples through libvorbis as blocks, then packets, then
 * pages. A triangle wave generator supplies mono input for either.
 */
#include "tools/writers/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <cstring>
#include <stdexcept>

namespace {

// Writes the low byte first, as RIFF needs, whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

} // namespace

std::string RiffChunk(const std::string& id, const std::string& body) {
    std::string s = id;
    // The size leaves out the pad byte: a 3-byte body records 3, yet the chunk takes 12 bytes.
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() % 2 != 0)
        s.push_back('\0');
    return s;
}

std::string MakeWav(int channels, int rate, int bits, const std::vector<int16_t>& samples) {
    std::string fmt;
    // Format tag 1 means plain PCM.
    Put16(fmt, 1);
    Put16(fmt, static_cast<uint16_t>(channels));
    Put32(fmt, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    Put32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
    Put16(fmt, static_cast<uint16_t>(bits));
    std::string data;
    for (int16_t v : samples) {
        // WAV holds 8-bit samples unsigned with silence at 128, so callers pass values already in
        // 0..255.
        if (bits == 8)
            data.push_back(static_cast<char>(v & 0xFF));
        else
            Put16(data, static_cast<uint16_t>(v));
    }
    std::string body = "WAVE" + RiffChunk("fmt ", fmt) + RiffChunk("data", data);
    std::string file = "RIFF";
    // Counts "WAVE" and both chunks but not these first 8 bytes: four 16-bit samples give 44 in a
    // 52-byte file.
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

std::string EncodeOgg(int channels, int rate, const std::vector<int16_t>& samples) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::string out;
    auto writePage = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing forces the three header packets out, so that audio starts on a fresh page as Vorbis
    // requires.
    while (ogg_stream_flush(&os, &page) != 0)
        writePage(page);
    // An incomplete last frame is dropped: 5 stereo samples make 2 frames.
    size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            // Writing zero frames tells the encoder that the input has ended. Without it no page
            // would carry the end mark that stops the loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // Splits the interleaved samples into one array per channel, scaled so that -32768
            // becomes -1.0.
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] /
                        32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            done += chunk;
        }
        // One chunk may yield no block or several, so each stage is drained before more input goes
        // in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page) != 0)
                        eos = true;
                }
            }
        }
    }
    // The info struct is cleared last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<int16_t> RampSignal(int frames, int period, int16_t amplitude) {
    std::vector<int16_t> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // A triangle wave: smooth enough for the encoder to keep its shape.
        int phase = i % period;
        // The period must be at least 2, or half is zero and divides below. With period 8 and
        // amplitude 1000, phases 0, 2, 4 and 6 give -1000, 0, 1000 and 0.
        int half = period / 2;
        int v = phase < half ? phase * 2 * amplitude / half - amplitude
                             : amplitude - (phase - half) * 2 * amplitude / half;
        s[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    return s;
}
