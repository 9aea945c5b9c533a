package com.corvane.websocket;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.Socket;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.security.SecureRandom;
import java.util.Base64;

/** Sends the lines of the run-time's trace as text messages to a web socket (ws:// only). */
public class DebugMessenger {
    private static final SecureRandom RANDOM = new SecureRandom();
    private String url;
    private Socket socket;
    private OutputStream out;

    public DebugMessenger() {}

    public DebugMessenger(String url) {
        this.url = url;
    }

    /** Another URL closes the connection to the old one; the next message opens the new one. */
    public void setUrl(String url) {
        if (url == null || url.isEmpty() || url.equals(this.url)) return;
        close();
        this.url = url;
    }

    public void sendTraceMessage(String message) throws IOException {
        if (url == null || url.isEmpty()) return;
        if (socket == null) open();
        try {
            sendFrame(message.getBytes(StandardCharsets.UTF_8));
        } catch (IOException broken) {
            close();
            throw broken;
        }
    }

    public void close() {
        if (socket == null) return;
        try {
            socket.close();
        } catch (IOException ignored) {
            // already gone
        }
        socket = null;
        out = null;
    }

    private void open() throws IOException {
        URI address = URI.create(url);
        if (!"ws".equalsIgnoreCase(address.getScheme())) throw new IOException("Not a ws:// URL: " + url);
        int port = address.getPort() < 0 ? 80 : address.getPort();
        String path = address.getRawPath() == null || address.getRawPath().isEmpty() ? "/" : address.getRawPath();
        if (address.getRawQuery() != null) path += "?" + address.getRawQuery();
        Socket made = new Socket(address.getHost(), port);
        byte[] nonce = new byte[16];
        RANDOM.nextBytes(nonce);
        String request = "GET " + path + " HTTP/1.1\r\nHost: " + address.getHost() + ":" + port
                + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                + Base64.getEncoder().encodeToString(nonce) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
        OutputStream stream = made.getOutputStream();
        stream.write(request.getBytes(StandardCharsets.US_ASCII));
        stream.flush();
        String status = readHeaders(made.getInputStream());
        if (!status.startsWith("HTTP/1.1 101")) {
            made.close();
            throw new IOException("The web socket server refused: " + status);
        }
        socket = made;
        out = stream;
    }

    private static String readHeaders(InputStream in) throws IOException {
        StringBuilder headers = new StringBuilder();
        while (!headers.toString().endsWith("\r\n\r\n")) {
            int c = in.read();
            if (c < 0) throw new IOException("The web socket server closed the connection");
            headers.append((char) c);
        }
        return headers.substring(0, headers.indexOf("\r\n"));
    }

    private void sendFrame(byte[] payload) throws IOException {
        byte[] mask = new byte[4];
        RANDOM.nextBytes(mask);
        int length = payload.length;
        byte[] header;
        if (length < 126) {
            header = new byte[] {(byte) 0x81, (byte) (0x80 | length)};
        } else if (length < 65536) {
            header = new byte[] {(byte) 0x81, (byte) (0x80 | 126), (byte) (length >> 8), (byte) length};
        } else {
            header = new byte[10];
            header[0] = (byte) 0x81;
            header[1] = (byte) (0x80 | 127);
            for (int i = 0; i < 8; ++i) header[9 - i] = (byte) ((long) length >> (8 * i));
        }
        byte[] masked = new byte[length];
        for (int i = 0; i < length; ++i) masked[i] = (byte) (payload[i] ^ mask[i & 3]);
        out.write(header);
        out.write(mask);
        out.write(masked);
        out.flush();
    }
}
