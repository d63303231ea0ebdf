// Where a movie's frames go while the next ones are drawn: one thread writes each drawn frame
// as its PNG, another encodes every frame of the movie in order into the MP4 (reading back the
// frames that were already on disk). Memory stays bounded: a drawing waits for a free frame
// buffer when the writers fall behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/MovieFrames.h"
#include "files/Mp4Writer.h"
#include "platform/ReplacingFile.h"

namespace files {

using FrameBuffer = std::shared_ptr<std::vector<std::uint8_t>>;

struct MovieOutputSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool encode = false;          // feed the MP4; then every frame 1..T must be added, in order
  std::int64_t frameCount = 0;  // T: the MP4 is finished only when all came through
  std::string mp4FileName;      // DOS name, replaced only when the movie is complete
  Mp4Settings mp4;              // width and height as above
  std::size_t buffers = 4;      // frame buffers in flight at most
};

class MovieOutput {
 public:
  MovieOutput() = default;
  ~MovieOutput();  // abandons the MP4 and waits for the PNGs in hand
  MovieOutput(const MovieOutput&) = delete;
  MovieOutput& operator=(const MovieOutput&) = delete;

  // Starts the threads (and the MP4 when encoding). False with Error() when the MP4 cannot
  // be opened; frames are then still written.
  bool Start(const MovieOutputSettings& settings);

  // A buffer of width x height x 3 bytes to draw a frame into; blocks while every buffer is
  // still in use. Null when no memory for another buffer can be had.
  FrameBuffer AcquireBuffer();

  // A drawn frame: written to its PNG (see WriteFramePng for `asSpelled`) and, when encoding,
  // encoded. The buffer is not touched again by the caller. Once a PNG could not be written,
  // no further frame is.
  void AddDrawnFrame(const std::string& fileName, const FrameTarget& target, FrameBuffer rgb,
                     bool asSpelled = false);
  // A frame that is already on disk: encoded from its file when encoding, else nothing.
  void AddExistingFrame(const std::string& fileName);

  // Stops encoding at once (the MP4 file is removed); drawn frames in hand are still written.
  void AbandonMovie();

  // True once a frame's PNG could not be written (a full disk, a directory that cannot be
  // written): the drawing has no reason to go on.
  bool SaveFailed() const noexcept { return saveFailed_.load(); }

  struct Outcome {
    std::int64_t framesWritten = 0;  // PNGs written by this run
    std::vector<std::string> failedFrames;
    bool movieWritten = false;
    std::string movieError;  // why the MP4 was not written, "" when it was or was not asked
  };
  // Waits until every frame in hand is written and encoded, then finishes the MP4 when every
  // frame came through and nothing failed.
  Outcome Finish();

 private:
  struct Job {
    std::string fileName;
    FrameTarget target;
    FrameBuffer rgb;  // null: read the frame from its file
    bool asSpelled = false;
  };
  struct Stage {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool closed = false;
  };

  void PngLoop();
  void EncodeLoop();
  static void Push(Stage& stage, Job job);
  static bool Pop(Stage& stage, Job& job);
  void ReturnBuffer(std::vector<std::uint8_t>* buffer);

  MovieOutputSettings settings_;
  // Declared ahead of the stages, whose jobs hand their buffers back here.
  std::mutex poolMutex_;
  std::condition_variable poolChanged_;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> pool_;  // every buffer made
  std::vector<std::vector<std::uint8_t>*> free_;

  Mp4Writer mp4_;
  platform::ReplacingFile mp4File_;
  bool encoding_ = false;

  Stage png_;
  Stage encode_;
  std::thread pngThread_;
  std::thread encodeThread_;

  std::mutex outcomeMutex_;
  Outcome outcome_;
  std::atomic<bool> saveFailed_{false};
  bool abandoned_ = false;  // guarded by encode_.mutex
};

}  // namespace files
