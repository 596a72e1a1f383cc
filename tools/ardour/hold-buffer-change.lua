-- Plays the song in real time and records what the plug-in track sends on a second track, changing
-- the buffer size while the plug-in holds a sound (Ardour re-activates a VST3 for that).
local dir, first_size, second_size, change_at, stop_at =
  arg[1], tonumber (arg[2]), tonumber (arg[3]), tonumber (arg[4]), tonumber (arg[5])
local backend = AudioEngine:set_backend ("None (Dummy)", "ardour", "")
backend:set_buffer_size (first_size)
assert (load_session (dir, "song"), "could not load " .. dir)

local capture = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "capture-track.lua")
local song = Session:route_by_name ("Song")
-- Fully wet, so a gap in the held sound is not covered by the dry signal.
local keep = song:nth_plugin (0)
local mix = keep:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, 3), false)
mix:set_automation_state (ARDOUR.AutoState.Off)
assert (ARDOUR.LuaAPI.set_processor_param (keep, 3, 1.0))
local track = capture.arm (song)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
sleep (change_at)
print ("buffer size before", Session:get_block_size ())
AudioEngine:set_buffer_size (second_size)
sleep (stop_at - change_at)
print ("buffer size after", Session:get_block_size ())
capture.finish (track)
