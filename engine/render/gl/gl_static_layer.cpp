/*
 * Keeps a copy of a frame buffer's colour and depth in a frame buffer of its own and blits it back
 * on request. Store sizes the buffer through Allocate, copies the picture in and remembers its
 * key; Restore copies it out and relies on an earlier Store. Both leave the caller's frame buffer
 * bound for reading and drawing.
 */
#include "engine/render/gl/gl_static_layer.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine::gl {

StaticLayer::~StaticLayer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  GLuint buffers[] = {color_, depth_};
  glDeleteRenderbuffers(2, buffers);
}

void StaticLayer::Allocate(int width, int height, int samples) {
  if (width == width_ && height == height_ && samples == samples_ && fbo_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  width_ = width;
  height_ = height;
  samples_ = samples;
  // The formats of the frame buffers it is copied to and from: blits need them equal.
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  // New storage has undefined content, which is fine because Store fills it right after.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("Render", "The still-layer buffer of " + std::to_string(width) + " x " + std::to_string(height) +
                             " is incomplete");
  }
}

void StaticLayer::Store(GLuint from, StaticLayerKey key) {
  Allocate(key.width, key.height, key.samples);
  // A blit is cropped by the scissor, so a leftover rectangle would copy only part of the picture.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // Depth can only be blitted with GL_NEAREST, and multisampled buffers need equal sample counts
  // and rectangles. Stencil is not copied.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, from);
  key_ = std::move(key);
  valid_ = true;
}

void StaticLayer::Restore(GLuint to) const {
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, to);
}

}  // namespace engine::gl
