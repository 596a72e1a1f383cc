-- Plays the project's loop in real time for a number of passes and records what the plug-in track
-- sends on a second track, so that each pass of the loop can be compared with the others.
local dir, buffer_size, passes = arg[1], tonumber (arg[2]), tonumber (arg[3])
local capture = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "capture-track.lua")
local backend = AudioEngine:set_backend ("None (Dummy)", "ardour", "")
backend:set_buffer_size (buffer_size)
assert (load_session (dir, "song"), "could not load " .. dir)
print ("buffer size", Session:get_block_size (), "rate", Session:nominal_sample_rate ())

local loop = Session:locations ():auto_loop_location ()
assert (loop, "the project has no loop")
print ("loop", loop:start ():samples (), loop:length ():samples ())

local song = Session:route_by_name ("Song")
local track = capture.arm (song)
-- A plug-in's position runs ahead of the transport by the track's output latency; Ardour splits a
-- cycle where the transport wraps.
print ("song track: signal latency", song:signal_latency (), "output latency", song:output ():latency ())
Session:request_play_loop (true, true)
sleep (passes * loop:length ():samples () / Session:nominal_sample_rate () + 0.3)
capture.finish (track)
