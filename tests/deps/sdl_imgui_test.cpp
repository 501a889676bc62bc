#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

// The window libraries must link and draw without a display: the offscreen video
// driver and the dummy audio driver stand in for real hardware.
TEST(SdlImgui, OffscreenWindowDrawsOneImguiFrame) {
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("prueba", 320, 240, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ASSERT_TRUE(ImGui_ImplSDL3_InitForSDLRenderer(window, renderer));
  ASSERT_TRUE(ImGui_ImplSDLRenderer3_Init(renderer));
  // A new window is measured in its first frame and drawn from the second on.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("ventana");
    ImGui::TextUnformatted("hola");
    ImGui::End();
    ImGui::Render();
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
    EXPECT_TRUE(SDL_RenderPresent(renderer)) << SDL_GetError();
  }
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);

  ImGui_ImplSDLRenderer3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
