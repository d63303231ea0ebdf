#include "files/MovieOutput.h"

#include <new>

namespace files {

MovieOutput::~MovieOutput() {
  if (pngThread_.joinable() || encodeThread_.joinable()) {
    AbandonMovie();
    Finish();
  }
}

bool MovieOutput::Start(const MovieOutputSettings& settings) {
  settings_ = settings;
  if (settings_.buffers == 0) settings_.buffers = 1;
  bool opened = true;
  if (settings_.encode) {
    // FFmpeg writes (and, to put the index first, reads back) the replacing file's temporary
    // file by its path; the commit puts it in place.
    if (!mp4File_.Open(settings_.mp4FileName)) {
      outcome_.movieError = "cannot create " + settings_.mp4FileName;
      opened = false;
    } else {
      encoding_ = mp4_.Open(mp4File_.TemporaryPath(), settings_.mp4);
      if (!encoding_) {
        outcome_.movieError = mp4_.Error();
        mp4File_.Abandon();
        opened = false;
      }
    }
  }
  pngThread_ = std::thread([this] { PngLoop(); });
  if (encoding_) encodeThread_ = std::thread([this] { EncodeLoop(); });
  return opened;
}

FrameBuffer MovieOutput::AcquireBuffer() {
  std::unique_lock lock(poolMutex_);
  poolChanged_.wait(lock, [this] { return !free_.empty() || pool_.size() < settings_.buffers; });
  std::vector<std::uint8_t>* buffer = nullptr;
  if (free_.empty()) {
    try {
      auto made = std::make_unique<std::vector<std::uint8_t>>(
          static_cast<std::size_t>(settings_.width) * settings_.height * 3);
      pool_.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    buffer = pool_.back().get();
  } else {
    buffer = free_.back();
    free_.pop_back();
  }
  return FrameBuffer(buffer, [this](std::vector<std::uint8_t>* used) { ReturnBuffer(used); });
}

void MovieOutput::ReturnBuffer(std::vector<std::uint8_t>* buffer) {
  {
    std::lock_guard lock(poolMutex_);
    free_.push_back(buffer);
  }
  poolChanged_.notify_all();
}

void MovieOutput::Push(Stage& stage, Job job) {
  {
    std::lock_guard lock(stage.mutex);
    stage.jobs.push_back(std::move(job));
  }
  stage.changed.notify_all();
}

bool MovieOutput::Pop(Stage& stage, Job& job) {
  std::unique_lock lock(stage.mutex);
  stage.changed.wait(lock, [&stage] { return !stage.jobs.empty() || stage.closed; });
  if (stage.jobs.empty()) return false;
  job = std::move(stage.jobs.front());
  stage.jobs.pop_front();
  return true;
}

void MovieOutput::AddDrawnFrame(const std::string& fileName, const FrameTarget& target,
                                FrameBuffer rgb, bool asSpelled) {
  if (encoding_) Push(encode_, Job{fileName, FrameTarget{}, rgb});
  Push(png_, Job{fileName, target, std::move(rgb), asSpelled});
}

void MovieOutput::AddExistingFrame(const std::string& fileName) {
  if (encoding_) Push(encode_, Job{fileName, FrameTarget{}, nullptr});
}

void MovieOutput::AbandonMovie() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(encode_.mutex);
    abandoned_ = true;
    dropped.swap(encode_.jobs);
  }
  encode_.changed.notify_all();
  // `dropped` gives its buffers back here, outside the lock.
}

void MovieOutput::PngLoop() {
  Job job;
  while (Pop(png_, job)) {
    // After the first frame that could not be written, the frames in hand are dropped.
    const bool written =
        !saveFailed_ && WriteFramePng(job.fileName, job.target, job.rgb->data(), job.asSpelled);
    job.rgb.reset();
    std::lock_guard lock(outcomeMutex_);
    if (written) {
      ++outcome_.framesWritten;
    } else if (!saveFailed_) {
      saveFailed_ = true;
      outcome_.failedFrames.push_back(job.fileName);
    }
  }
}

void MovieOutput::EncodeLoop() {
  std::vector<std::uint8_t> readBack;
  bool failed = false;
  Job job;
  while (Pop(encode_, job)) {
    {
      std::lock_guard lock(encode_.mutex);
      if (abandoned_) failed = true;
    }
    if (failed) {
      job.rgb.reset();
      continue;
    }
    const std::uint8_t* pixels = nullptr;
    if (job.rgb) {
      pixels = job.rgb->data();
    } else if (ReadFramePixels(job.fileName, settings_.width, settings_.height, readBack)) {
      pixels = readBack.data();
    }
    std::string error;
    if (pixels == nullptr) {
      error = job.fileName + " could not be read back";
    } else if (!mp4_.WriteFrame(pixels)) {
      error = mp4_.Error();
    }
    job.rgb.reset();
    if (!error.empty()) {
      failed = true;
      std::lock_guard lock(outcomeMutex_);
      outcome_.movieError = error;
    }
  }
}

MovieOutput::Outcome MovieOutput::Finish() {
  for (Stage* stage : {&png_, &encode_}) {
    {
      std::lock_guard lock(stage->mutex);
      stage->closed = true;
    }
    stage->changed.notify_all();
  }
  if (pngThread_.joinable()) pngThread_.join();
  if (encodeThread_.joinable()) encodeThread_.join();
  if (encoding_) {
    encoding_ = false;
    if (abandoned_) {
      if (outcome_.movieError.empty()) outcome_.movieError = "the run was stopped";
    } else if (!outcome_.failedFrames.empty()) {
      outcome_.movieError = outcome_.failedFrames.front() + " could not be written";
    } else if (outcome_.movieError.empty() && mp4_.FramesWritten() != settings_.frameCount) {
      outcome_.movieError = "not every frame came through";
    }
    if (outcome_.movieError.empty()) {
      if (!mp4_.Finish()) {
        outcome_.movieError = mp4_.Error();
      } else if (!mp4File_.Commit()) {
        outcome_.movieError = "cannot replace " + settings_.mp4FileName;
      } else {
        outcome_.movieWritten = true;
      }
    }
    if (!outcome_.movieWritten) {
      mp4_.Abandon();
      mp4File_.Abandon();
    }
  }
  return outcome_;
}

}  // namespace files
