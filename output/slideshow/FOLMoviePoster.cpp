/*
 * Decodes a movie's video stream until its first picture comes out and returns that picture as an
 * RGB image. FOLMoviePosterFrame opens the file and feeds the decoder; toImage checks, scales and
 * converts the frame it gets. A failure at any step gives a null image, and the libav objects sit
 * in unique_ptrs so that an early return releases them.
 */
#include "FOLMoviePoster.h"

#include "FOLLibavDeleters.h"

#include <algorithm>
#include <memory>

namespace {

// Pictures past this are not a slideshow's; they are not decoded.
constexpr int kMaxPictureSide = 16384;
// A movie whose first picture needs more packets than this is given up.
constexpr int kMaxPackets = 2000;

QImage toImage(const AVFrame& frame, int maxSide)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPictureSide || frame.height > kMaxPictureSide)
        return {};
    // The cap of 1.0 keeps small pictures at their own size. With maxSide 256, a 1024x512 frame
    // gets scale 0.25 and becomes 256x128; a 4000x10 frame would come to a height of 0, which the
    // lower bound below turns into 1.
    const double scale = std::min(1.0, double(maxSide) / std::max(frame.width, frame.height));
    const int width = std::max(1, int(frame.width * scale));
    const int height = std::max(1, int(frame.height * scale));
    std::unique_ptr<SwsContext, ScaleFree> sws(sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format),
                                                              width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr,
                                                              nullptr, nullptr));
    if (!sws)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    uint8_t* target[1] = {image.bits()};
    // QImage pads its rows to 4 bytes, so the stride must come from the image and not from width *
    // 3.
    const int stride[1] = {int(image.bytesPerLine())};
    if (sws_scale(sws.get(), frame.data, frame.linesize, 0, frame.height, target, stride) != height)
        return {};
    return image;
}

} // namespace

QImage FOLMoviePosterFrame(const QString& path, int maxSide)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return {};
    std::unique_ptr<AVFormatContext, InputClose> format(opened);
    const AVCodec* codec = nullptr;
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return {};
    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!decoder || !frame || !packet ||
        avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    bool draining = false;
    // The decoder is asked for a picture before each read, since it may need several packets for
    // the first one. Packets of other streams count towards the limit too.
    for (int packets = 0; packets < kMaxPackets;) {
        const int got = avcodec_receive_frame(decoder.get(), frame.get());
        if (got == 0)
            return toImage(*frame, maxSide);
        if (got != AVERROR(EAGAIN) || draining)
            return {};
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // The end of the file: what the decoder still holds.
            draining = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        ++packets;
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) < 0) {
            av_packet_unref(packet.get());
            return {};
        }
        // The packet is reused by the next av_read_frame, so its data must be released on each
        // round.
        av_packet_unref(packet.get());
    }
    return {};
}
